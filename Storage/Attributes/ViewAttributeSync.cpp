/*
 * Holds one list of attribute records and makes the registered tree views follow it in columns,
 * column order and attribute groups. Changes arrive from the storage observer, from a dragged
 * header section and from the public setters. applyToView pushes the records into a view and then
 * reads the positions the header really gave back into them. The list and the models' columns must
 * grow and shrink together, since an attribute's index determines its column number. setStorage
 * loads the saved order and saveVisualOrder writes it back; attributes can be created only between
 * setStorage with a project and clear.
 */
#include "Storage/Attributes/ViewAttributeSync.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "Common/storageobserver/StorageObserver.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"

namespace {

// A position is stored under this group, then a group named by the attribute's id, then the key
// below. Changing either text leaves the orders in existing projects unread.
const char* const ViewAttributeSyncOrderGroup = "PropertyOrderSupervisor";
const char* const ViewAttributeSyncVisualIndexKey = "VisualIndex";
const char* const ViewAttributeSyncAttributeType = "AttributeRegion";

// A whole decimal number; anything else (also a number with trailing text) is none.
bool viewAttributeSyncParseIndex(const std::string& text, int& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // For "12a" from_chars succeeds with 12 but stops at the letter, so the pointer check rejects
  // it; a number too large for int fails through ec. value may have been overwritten even when the
  // result is false.
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

// The parameter is moved from by the first initialiser, so the flags are read through
// this->attribute. That relies on attribute being declared first. It must not be null.
ViewAttributeSync::AttributeInfo::AttributeInfo(std::shared_ptr<tavri::ms::AttributeRegion> attribute)
    : attribute(std::move(attribute)),
      showColumn(this->attribute->hasFlag(tavri::ms::COLUMN_VISIBLE)),
      useAsRegion(this->attribute->hasFlag(tavri::ms::REGION_VISIBLE)) {}

void ViewAttributeSync::AttributeInfo::setAttributeFlag(int flag, bool on) {
  if (on) {
    attribute->setFlag(flag);
  } else {
    attribute->clearFlag(flag);
  }
}

void ViewAttributeSync::AttributeInfo::setShowColumn(bool show) {
  // applyToView reads this field and not the flag in the project, so the two must change together.
  showColumn = show;
  setAttributeFlag(tavri::ms::COLUMN_VISIBLE, show);
}

void ViewAttributeSync::AttributeInfo::setUseAsRegion(bool use) {
  useAsRegion = use;
  setAttributeFlag(tavri::ms::REGION_VISIBLE, use);
}

ViewAttributeSync::ViewAttributeSync(QObject* parent)
    : QObject(parent), observer_(std::make_unique<StorageObserver>()) {
  // The index signals may cross threads and are recorded in tests.
  qRegisterMetaType<size_t>("size_t");
  // Connected once for the object's lifetime; setStorage and clear only switch what is observed.
  connect(observer_.get(), &StorageObserver::objectAdded, this, &ViewAttributeSync::onStorageObjectAdded);
  connect(observer_.get(), &StorageObserver::objectRemoved, this, &ViewAttributeSync::onStorageObjectRemoved);
  connect(observer_.get(), &StorageObserver::objectChanged, this, &ViewAttributeSync::onStorageObjectChanged);
  connect(observer_.get(), &StorageObserver::globalChange, this, &ViewAttributeSync::onStorageGlobalChange);
}

ViewAttributeSync::~ViewAttributeSync() = default;

void ViewAttributeSync::addView(QTreeView* view, int columnMode, int groupMode) {
  if (!view) return;
  for (const ViewInfo& info : views_) {
    // A second registration would double the signal connections; the display modes given first
    // stay in force.
    if (info.view.data() == view) return;
  }
  auto* proxy = qobject_cast<QSortFilterProxyModel*>(view->model());
  // The model must already be set on the view: without a sort proxy over a region tree model the
  // call has no effect.
  if (!proxy || !isRegionTreeModel(proxy->sourceModel())) return;
  connect(view->header(), &QHeaderView::sectionMoved, this, &ViewAttributeSync::onSectionMoved);
  connect(view, &QObject::destroyed, this, &ViewAttributeSync::onViewDestroyed);
  views_.push_back(ViewInfo{view, qobject_cast<RegionTreeModel*>(proxy->sourceModel()), columnMode, groupMode});
  // A view registered after the project was opened catches up here, in list order, so that
  // attribute 0 becomes column 1, attribute 1 column 2 and so on.
  for (const AttributeInfo& info : attributes_) addColumnTo(views_.back(), info.getAttribute());
  applyToView(views_.back());
}

void ViewAttributeSync::setStorage(const std::shared_ptr<tavri::ms::IStorage>& storage) {
  // Clearing first takes the old project's columns out of the views while their records still
  // exist. With a null storage this is all that happens.
  clear();
  if (!storage) return;
  storage_ = storage;
  tavri::ms::MetaInformation meta = storage_->getGlobalMetaInformation();
  meta.enterGroup(ViewAttributeSyncOrderGroup);
  for (const auto& attribute : storage_->getAttributeRegions()) {
    AttributeInfo info(attribute);
    // An attribute with no stored or no readable position keeps INT_MAX and so sorts behind the
    // placed ones.
    if (meta.hasGroup(attribute->getId())) {
      meta.enterGroup(attribute->getId());
      int index = 0;
      if (viewAttributeSyncParseIndex(meta.getValue(ViewAttributeSyncVisualIndexKey), index)) {
        info.setVisualIndex(index);
      }
      meta.leaveGroup();
    }
    attributes_.push_back(info);
  }
  for (ViewInfo& view : views_) {
    for (const AttributeInfo& info : attributes_) addColumnTo(view, info.getAttribute());
  }
  applyToViews();
  // Observation starts last, so that notices meet a fully loaded list and do not interfere with
  // the loading.
  observer_->observe(*storage_);
}

void ViewAttributeSync::saveVisualOrder() {
  // Storing the meta information may notify others; a save requested during that returns at once.
  if (!storage_ || saving_) return;
  saving_ = true;
  struct SavingReset {
    bool& flag;
    ~SavingReset() { flag = false; }
  } reset{saving_};
  tavri::ms::MetaInformation meta = storage_->getGlobalMetaInformation();
  meta.enterGroup(ViewAttributeSyncOrderGroup);
  bool changed = false;
  for (const AttributeInfo& info : attributes_) {
    meta.enterGroup(info.getAttribute()->getId());
    int stored = 0;
    const bool readable = viewAttributeSyncParseIndex(meta.getValue(ViewAttributeSyncVisualIndexKey), stored);
    // A missing or unreadable entry counts as changed, so it is written even if the position
    // equals the 0 that stored starts with.
    if (!readable || stored != info.getVisualIndex()) {
      meta.setValue(ViewAttributeSyncVisualIndexKey, std::to_string(info.getVisualIndex()));
      changed = true;
    }
    meta.leaveGroup();
  }
  if (changed) storage_->setGlobalMetaInformation(meta);
}

void ViewAttributeSync::clear() {
  // The columns go first, because the records are needed to name them to the models.
  for (ViewInfo& view : views_) {
    for (const AttributeInfo& info : attributes_) removeColumnFrom(view, *info.getAttribute());
  }
  attributes_.clear();
  observer_->stopObserving();
  storage_.reset();
}

// Returns a reference into the vector, valid only until the list next changes. A new record is not
// placed here: its visual index stays INT_MAX until a call of applyToViews.
ViewAttributeSync::AttributeInfo& ViewAttributeSync::addAttribute(
    const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  const int existing = indexOfAttribute(*attribute);
  // A new attribute can arrive twice, from createAttribute and from the observer's notice.
  // Whichever comes second finds the record and announces nothing.
  if (existing >= 0) return attributes_[existing];
  attributes_.emplace_back(attribute);
  for (ViewInfo& view : views_) addColumnTo(view, attribute);
  Q_EMIT attributeAdded(attributes_.size() - 1);
  // The signal's receivers may have changed the list; look the record up again.
  return attributes_[indexOfAttribute(*attribute)];
}

ViewAttributeSync::AttributeInfo& ViewAttributeSync::createAttribute() {
  return createAttribute(tavri::ms::ObjectName("New Attribute"));
}

ViewAttributeSync::AttributeInfo& ViewAttributeSync::createAttribute(const tavri::ms::ObjectName& name) {
  const std::string unique = makeUniqueName(name);
  // The observer may report the new attribute during this call; addAttribute then returns the
  // record already made.
  const auto attribute = storage_->addAttributeRegion(tavri::ms::ObjectName(unique), 0);
  return addAttribute(attribute);
}

std::string ViewAttributeSync::makeUniqueName(const tavri::ms::ObjectName& name) const {
  return tavri::ms::AttributeRegion::makeUniqueName(storage_, name.toString() + " %i");
}

int ViewAttributeSync::indexOfAttribute(const std::string& id) const {
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    if (attributes_[i].getAttribute()->getId() == id) return static_cast<int>(i);
  }
  return -1;
}

int ViewAttributeSync::indexOfAttribute(const tavri::ms::AttributeRegion& attribute) const {
  return indexOfAttribute(attribute.getId());
}

// Visual indexes 3, 1 and INT_MAX for attributes 0, 1 and 2 give the order 1, 0, 2. The stable
// sort keeps unplaced attributes in list order.
std::vector<std::size_t> ViewAttributeSync::getVisualOrder() const {
  std::vector<std::size_t> order(attributes_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return attributes_[a].getVisualIndex() < attributes_[b].getVisualIndex();
  });
  return order;
}

// position counts attributes only, from 0, whereas a visual index also counts the name column.
// With visual indexes 3, 1, 2, position 0 is attribute 1, whose visual index is 1.
int ViewAttributeSync::logicalIndexAtVisual(int position) const {
  const auto order = getVisualOrder();
  if (position < 0 || static_cast<std::size_t>(position) >= order.size()) {
    throw std::out_of_range("No attribute at visual position " + std::to_string(position));
  }
  return static_cast<int>(order[position]);
}

ViewAttributeSync::AttributeInfo& ViewAttributeSync::attributeAtVisual(int position) {
  return attributes_[logicalIndexAtVisual(position)];
}

// from must be the attribute's present visual index. Other records are shifted by one to fill the
// place it leaves.
void ViewAttributeSync::moveAttribute(int index, int from, int to) {
  if (index < 0) throw std::out_of_range("index >= 0");
  if (static_cast<std::size_t>(index) >= attributes_.size()) throw std::out_of_range("index < attributes_.size()");
  // The sign lets one condition serve both directions. Moving 1 to 3 turns 2 into 1 and 3 into 2;
  // moving 3 to 1 turns 1 into 2 and 2 into 3. With from equal to to, no record is shifted.
  const int e = from < to ? 1 : -1;
  for (AttributeInfo& info : attributes_) {
    const int v = info.getVisualIndex();
    if (e * from < e * v && e * v <= e * to) info.setVisualIndex(v - e);
  }
  attributes_[index].setVisualIndex(to);
  applyToViews();
}

void ViewAttributeSync::moveVisual(int fromPosition, int toPosition) {
  // Translates list positions into the visual indexes moveAttribute works with. Both lookups can
  // throw, and they do so before anything is moved.
  const int index = logicalIndexAtVisual(fromPosition);
  const int from = attributes_[index].getVisualIndex();
  const int to = attributeAtVisual(toPosition).getVisualIndex();
  moveAttribute(index, from, to);
}

void ViewAttributeSync::setShowColumn(int index, bool on) {
  // at() also rejects the -1 that indexOfAttribute returns for no match, as it converts to a huge
  // unsigned value.
  attributes_.at(index).setShowColumn(on);
  applyToViews();
}

void ViewAttributeSync::setUseAsRegion(int index, bool on) {
  attributes_.at(index).setUseAsRegion(on);
  applyToViews();
}

void ViewAttributeSync::toggleShowColumn(int index) {
  attributes_.at(index).toggleShowColumn();
  applyToViews();
}

void ViewAttributeSync::setShowColumnAtVisual(int position, bool on) { setShowColumn(logicalIndexAtVisual(position), on); }

void ViewAttributeSync::setUseAsRegionAtVisual(int position, bool on) {
  setUseAsRegion(logicalIndexAtVisual(position), on);
}

void ViewAttributeSync::applyToViews() {
  // A copy: bringing a view in line may destroy none, but a slot may register another.
  const std::vector<ViewInfo> views = views_;
  // Each view starts from the positions the one before it wrote back, so what one header settles
  // carries over to the next.
  for (const ViewInfo& view : views) applyToView(view);
}

void ViewAttributeSync::applyToView(const ViewInfo& info) {
  // Both are guarded pointers and turn null when the view or its model is destroyed.
  if (!info.view || !info.model) return;
  QHeaderView* header = info.view->header();
  // moveSection below emits sectionMoved; onSectionMoved recognises this header and does not take
  // the move for one by the user.
  updatingHeader_ = header;
  // The order is computed once, so positions read back inside the loop do not alter the iteration.
  // Going from left to right keeps columns already placed where they are, as long as the positions
  // have no gaps or ties.
  for (const std::size_t i : getVisualOrder()) {
    AttributeInfo& record = attributes_[i];
    const int column = static_cast<int>(i) + 1;
    switch (info.columnMode) {
      case AllShown:
        header->showSection(column);
        setColumnItalic(info, column, !record.isColumnShown());
        break;
      case NoneShown:
        header->hideSection(column);
        break;
      default:
        if (record.isColumnShown() && header->isSectionHidden(column)) header->showSection(column);
        if (!record.isColumnShown() && !header->isSectionHidden(column)) header->hideSection(column);
        break;
    }
    const int current = header->visualIndex(column);
    const int target = record.getVisualIndex();
    // With four sections the valid targets are 0 to 3. A new attribute with INT_MAX fails the last
    // test, stays where the header put it, and gets that position below.
    if (current >= 0 && current != target && target >= 0 && target < header->count()) {
      header->moveSection(current, target);
    }
    // Read back: closes gaps of removed attributes and places new ones where the header put them.
    if (header->visualIndex(column) >= 0) record.setVisualIndex(header->visualIndex(column));
    // Groups are added or removed only where the wanted state differs from the present one, so
    // applying again leaves the others alone.
    const bool present = hasGroup(info, record.getAttribute());
    bool wanted = present;
    switch (info.groupMode) {
      case AllShown:
        wanted = true;
        break;
      case NoneShown:
        wanted = false;
        break;
      default:
        wanted = record.isUsedAsRegion();
        break;
    }
    if (wanted && !present) addGroup(info, record.getAttribute());
    if (!wanted && present) removeGroup(info, record.getAttribute());
  }
  // Runs after the moves because it goes by visual position: all sections but the last fit their
  // contents, and the last one is stretched.
  for (int position = 0; position + 1 < header->count(); ++position) {
    header->setSectionResizeMode(header->logicalIndex(position), QHeaderView::ResizeToContents);
  }
  header->setStretchLastSection(true);
  updatingHeader_ = nullptr;
}

void ViewAttributeSync::onSectionMoved(int logical, int oldVisual, int newVisual) {
  // Only moves in the header being updated are ignored, not those in other views. Logical section
  // 0 is the name column and has no record.
  if ((updatingHeader_ && sender() == updatingHeader_) || logical == 0) return;
  // The dragged header already shows the move; this brings the records and the other views after
  // it. Dragging column 3 from position 3 to 1 becomes moveAttribute(2, 3, 1).
  moveAttribute(logical - 1, oldVisual, newVisual);
}

void ViewAttributeSync::onViewDestroyed(QObject* view) {
  // The guarded pointer is already null here; an entry whose view is gone is the one.
  views_.erase(std::remove_if(views_.begin(), views_.end(),
                              [view](const ViewInfo& info) { return !info.view || info.view.data() == view; }),
               views_.end());
}

void ViewAttributeSync::onStorageObjectAdded(std::string id, std::string type) {
  if (type != ViewAttributeSyncAttributeType || !storage_ || indexOfAttribute(id) >= 0) return;
  std::shared_ptr<tavri::ms::AttributeRegion> attribute;
  try {
    attribute = std::dynamic_pointer_cast<tavri::ms::AttributeRegion>(storage_->getObject(id));
  } catch (const std::exception&) {
    // Removed again before a queued notice arrived: its removal follows.
    return;
  }
  if (!attribute) return;
  addAttribute(attribute);
  applyToViews();
}

void ViewAttributeSync::onStorageObjectRemoved(std::string id, std::string type) {
  if (type != ViewAttributeSyncAttributeType) return;
  const int index = indexOfAttribute(id);
  if (index < 0) return;
  // Read before the removal, which destroys the record.
  const int removedVisual = attributes_[index].getVisualIndex();
  removeAttributeAt(static_cast<std::size_t>(index));
  for (AttributeInfo& info : attributes_) {
    // Closes the gap as the headers do when the column goes: with position 2 removed, 3 becomes 2
    // and 4 becomes 3.
    if (info.getVisualIndex() > removedVisual) info.setVisualIndex(info.getVisualIndex() - 1);
  }
  // The index is the one the attribute had; by now it belongs to its successor, if there is one.
  Q_EMIT attributeRemoved(static_cast<std::size_t>(index));
}

void ViewAttributeSync::onStorageObjectChanged(std::string id, std::string type) {
  if (type != ViewAttributeSyncAttributeType) return;
  const int index = indexOfAttribute(id);
  if (index < 0) return;
  for (const ViewInfo& view : views_) updateItemIn(view, attributes_[index].getAttribute());
}

// The notice names no object, so the whole list is compared with the project: vanished attributes
// go, remaining ones are refreshed, new ones are added.
void ViewAttributeSync::onStorageGlobalChange() {
  std::size_t i = 0;
  while (i < attributes_.size()) {
    const auto attribute = attributes_[i].getAttribute();
    if (attribute->exists()) {
      for (const ViewInfo& view : views_) updateItemIn(view, attribute);
      ++i;
      continue;
    }
    // i stays as it is, because the next record has moved into this place.
    removeAttributeAt(i);
    Q_EMIT attributeRemoved(i);
  }
  if (storage_) {
    // Attributes already listed are returned unchanged by addAttribute, so only new ones get a
    // column and a signal.
    for (const auto& attribute : storage_->getAttributeRegions()) addAttribute(attribute);
  }
  // One pass at the end places the new columns and closes the gaps; the removals above do not
  // shift visual indexes themselves.
  applyToViews();
}

// Erasing the record moves later attributes down one index, matching their columns once this one
// is gone. Visual indexes are left to the callers.
void ViewAttributeSync::removeAttributeAt(std::size_t index) {
  // A copy of the shared pointer, so the attribute outlives its record.
  const auto attribute = attributes_[index].getAttribute();
  for (const ViewInfo& view : views_) {
    removeColumnFrom(view, *attribute);
    removeGroup(view, attribute);
  }
  attributes_.erase(attributes_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool ViewAttributeSync::isRegionTreeModel(const QAbstractItemModel* model) {
  // Also false for null, which covers a proxy without a source model.
  return qobject_cast<const RegionTreeModel*>(model) != nullptr;
}

void ViewAttributeSync::addColumnTo(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  // The guarded pointer is null once the model is destroyed; this helper and those below then do
  // nothing.
  if (view.model) view.model->addAttributeColumn(attribute);
}

void ViewAttributeSync::removeColumnFrom(const ViewInfo& view, const tavri::ms::AttributeRegion& attribute) {
  if (view.model) view.model->removeAttributeColumn(&attribute);
}

void ViewAttributeSync::setColumnItalic(const ViewInfo& view, int column, bool italic) {
  if (view.model) view.model->setAttributeColumnItalic(column, italic);
}

bool ViewAttributeSync::hasGroup(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  // A model that is gone counts as having no group.
  return view.model && view.model->indexOfRegion(attribute).isValid();
}

void ViewAttributeSync::addGroup(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  if (view.model) view.model->setRootRegion(attribute);
}

void ViewAttributeSync::removeGroup(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  if (view.model) view.model->removeRootRegion(attribute);
}

void ViewAttributeSync::updateItemIn(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  if (view.model) view.model->updateItem(attribute, false);
}
