/*
 * Mirrors one place of a region in the region graph: a record supplies the cells and the check
 * state, and the child nodes follow the region's children. An update re-reads the record, then
 * matches the nodes with the graph by id, removing, refreshing and appending as needed. Sub-rows
 * that a filter hides move to a second list, where they still receive updates, columns and model
 * changes. The record also counts the checked nodes further down, so a check, an uncheck or the
 * destruction of a checked node must walk up the parents.
 */
#include "Storage/RegionTree/RegionTreeModelItem.h"

#include <QColor>

#include <algorithm>

#include "Storage/RegionTree/RegionTreeModel.h"
#include "tavri/ms/AttributeRegion.h"

namespace {

bool regionTreeModelItemSameObject(const tavri::ms::StorageObjectPtr& a, const tavri::ms::StorageObjectPtr& b) {
  // Two nulls count as the same object, a null and an object as different. A node whose region is
  // gone therefore finds no partner among the live regions and is dropped by updateChildren.
  if (!a || !b) return !a && !b;
  return a->getId() == b->getId();
}

}  // namespace

RegionTreeModelItem::RegionTreeModelItem(const tavri::ms::AbstractRegionPtr& region, int row, RegionTreeModel* model,
                                         const AttributeList& attributes)
    : RegionTreeModelParentItem(row), model_(model) {
  initialise(region, attributes);
}

// The row passed to the base is of no use here: row() asks the holder for the position.
RegionTreeModelItem::RegionTreeModelItem(const tavri::ms::AbstractRegionPtr& region, IRegionTreeModelItem* holder,
                                         RegionTreeModel* model, const AttributeList& attributes)
    : RegionTreeModelParentItem(0), model_(model) {
  parent_ = holder;
  initialise(region, attributes);
}

void RegionTreeModelItem::initialise(const tavri::ms::AbstractRegionPtr& region, const AttributeList& attributes) {
  // Read once the date column is off: region rows never show the date, and a tree reads
  // thousands of records.
  record_.setObject(region);
  record_.setShowDate(false);
  record_.refresh();
  // While this is set, columns are added without an announcement, as no view knows the node yet,
  // and update() returns at once. The creator must build the subtree afterwards, through update()
  // or updateChildren().
  constructing_ = true;
  for (const auto& attribute : attributes) addAttributeColumn(attribute);
  update();
  constructing_ = false;
}

RegionTreeModelItem::RegionTreeModelItem(const RegionTreeModelItem& other)
    : RegionTreeModelParentItem(other),
      hiddenChildren_(copyNodes(other.hiddenChildren_, this)),
      filtered_(other.filtered_),
      columnCount_(other.columnCount_),
      record_(other.record_),
      model_(other.model_),
      attributes_(other.attributes_) {
  record_.setShowDate(false);
}

RegionTreeModelItem::~RegionTreeModelItem() {
  // Unchecked first, while the parents can still be reached, so that their counts stay right. The
  // nodes below do the same when they are deleted, and this node's record still exists then.
  // Removing a checked node with two checked ones below it lowers the parent's count by 3.
  setChecked(false);
  qDeleteAll(hiddenChildren_);
  deleteChildren();
}

// Below the top level the position is looked up on each call, so inserts and removals need no
// renumbering. A top-level node has no parent and relies on the stored row, which the model has to
// keep current.
int RegionTreeModelItem::row() const { return parent_ ? parent_->indexOf(this) : row_; }

QVariant RegionTreeModelItem::data(const QModelIndex& index, int role) const { return record_.data(index, role); }

bool RegionTreeModelItem::filter(const Predicate& predicate, bool hideFiltered) {
  const bool wasFiltered = isFiltered();
  // Everything hidden earlier comes back before the new predicate is applied, so each child is
  // judged afresh. The returning nodes go to the end: A, B, C with B hidden becomes A, C, B. With
  // four rows shown and two hidden, rows 4 to 5 are announced.
  if (!hiddenChildren_.isEmpty()) {
    const int first = children_.size();
    const bool announced = model_ && model_->beginInsertChildRows(this, first, first + hiddenChildren_.size() - 1);
    children_.append(hiddenChildren_);
    hiddenChildren_.clear();
    if (announced) model_->endInsertChildRows();
  }
  filtered_ = predicate(record_.getObject());
  for (int row = 0; row < children_.size();) {
    RegionTreeModelItem* node = children_[row];
    // The recursive call must stay on the left of the &&: the subtree has to be filtered even when
    // nothing is to be hidden.
    if (node->filter(predicate, hideFiltered) && hideFiltered) {
      const bool announced = model_ && model_->beginRemoveChildRows(this, row, row);
      hiddenChildren_.append(node);
      // The row is not advanced, since the next child has moved into it. The node itself lives on
      // in the hidden list with its check and its columns.
      children_.removeAt(row);
      if (announced) model_->endRemoveChildRows();
    } else {
      ++row;
    }
  }
  record_.setColor(filtered_ ? QColor(128, 128, 128, 128) : QColor(0, 0, 0, 255));
  if (filtered_ != wasFiltered) emitDataChanged();
  // Decided after the children, from the rows that are left. A region that fails the filter stays
  // if a sub-region matches or if it is checked; if its one child fails and is hidden, it goes
  // too.
  return children_.isEmpty() && filtered_ && !record_.isChecked();
}

bool RegionTreeModelItem::isFiltered() const { return filtered_; }

IRegionTreeModelItem* RegionTreeModelItem::findItem(const tavri::ms::StorageObjectPtr& object) {
  if (!record_.getObject() || !object) return nullptr;
  if (record_.getObject()->getId() == object->getId()) return this;
  return findInChildren(object);
}

QList<IRegionTreeModelItem*> RegionTreeModelItem::findItems(const tavri::ms::StorageObjectPtr& object) {
  QList<IRegionTreeModelItem*> found;
  if (!record_.getObject() || !object) return found;
  if (record_.getObject()->getId() == object->getId()) found.append(this);
  found.append(findAllInChildren(object));
  return found;
}

void RegionTreeModelItem::getCheckedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions, bool recursive) const {
  collectRegions(regions, true, recursive);
}

void RegionTreeModelItem::getUncheckedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions,
                                              bool recursive) const {
  collectRegions(regions, false, recursive);
}

void RegionTreeModelItem::collectRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions, bool checked,
                                         bool recursive) const {
  if (record_.isChecked() == checked) regions.push_back(getRegion());
  // The count of checked nodes further down saves walking branches that have none. Collecting
  // unchecked regions has no such shortcut.
  if (checked && record_.getCheckedDescendants() == 0) return;
  // What lies below a checked region does not count unless checks are recursive.
  if (record_.isChecked() && !recursive) return;
  collectChildRegions(regions, checked, recursive);
}

std::vector<tavri::ms::AbstractRegionPtr> RegionTreeModelItem::liveChildRegions() const {
  std::vector<tavri::ms::AbstractRegionPtr> regions;
  const auto region = getRegion();
  if (!region) return regions;
  for (auto& child : region->getChildren()) {
    // A link to a region that is gone lists an empty entry, and a region the project is
    // dropping may still be listed while its removal is reported: either would fail every
    // later read. (The graph lists nothing the file lacks, so no file look-up is needed.)
    if (child && child->getStorage() && !child->isRemoved()) regions.push_back(std::move(child));
  }
  return regions;
}

void RegionTreeModelItem::update() {
  // A node under construction has just read its record, attribute cells included.
  if (constructing_) return;
  if (record_.refresh()) emitDataChanged();
  // Done even if the record has not changed: a region can gain or lose children while its own
  // cells stay the same.
  updateChildren();
}

// Crosses the graph's children off against the existing nodes. With A and B shown, C hidden and
// the graph listing A, C and D, A and C are updated, B is removed and D is appended as a new row.
void RegionTreeModelItem::updateChildren() {
  auto working = liveChildRegions();
  const auto take = [&working](const tavri::ms::AbstractRegionPtr& region) {
    const auto found = std::find_if(working.begin(), working.end(), [&region](const tavri::ms::AbstractRegionPtr& r) {
      return regionTreeModelItemSameObject(r, region);
    });
    if (found == working.end()) return false;
    // One entry is used up per node, so a region listed twice keeps two rows.
    working.erase(found);
    return true;
  };
  for (int row = 0; row < children_.size();) {
    if (!take(children_[row]->getRegion())) {
      removeChild(row);
      continue;
    }
    children_[row]->update();
    ++row;
  }
  // Hidden nodes must take part as well, or their regions would be left over and appended a second
  // time as visible rows. Views do not know these nodes, so they are deleted without an
  // announcement.
  for (int i = 0; i < hiddenChildren_.size();) {
    RegionTreeModelItem* node = hiddenChildren_[i];
    if (!take(node->getRegion())) {
      hiddenChildren_.removeAt(i);
      delete node;
      continue;
    }
    node->update();
    ++i;
  }
  addChildren(working);
}

void RegionTreeModelItem::addChild(const tavri::ms::AbstractRegionPtr& region) {
  addChildren({region});
}

void RegionTreeModelItem::addChildren(const std::vector<tavri::ms::AbstractRegionPtr>& regions) {
  if (regions.empty()) return;
  // One announcement for all the new rows: a view reacts to each one, and a project's region
  // tree adds thousands when it is shown.
  const int first = children_.size();
  // The last row is inclusive: three regions added to four existing rows are announced as rows 4
  // to 6.
  const int last = first + static_cast<int>(regions.size()) - 1;
  const bool announced = model_ && model_->beginInsertChildRows(this, first, last);
  for (const auto& region : regions) children_.append(new RegionTreeModelItem(region, this, model_, attributes_));
  if (announced) model_->endInsertChildRows();
  // A new node has just read its record: only its subtree is left to build.
  for (int row = first; row <= last; ++row) children_[row]->updateChildren();
}

void RegionTreeModelItem::removeChild(int row) {
  if (row < 0 || row >= children_.size()) return;
  const bool announced = model_ && model_->beginRemoveChildRows(this, row, row);
  RegionTreeModelItem* node = children_.takeAt(row);
  if (announced) model_->endRemoveChildRows();
  // Destroyed after the removal ends: its unchecking redraws the ancestors.
  delete node;
}

void RegionTreeModelItem::addAttributeColumn(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  if (!attribute) return;
  for (const auto& shown : attributes_) {
    if (shown->getId() == attribute->getId()) return;
  }
  attributes_.push_back(attribute);
  // Columns count from 0, so the present count is the index of the new last column. It is read,
  // and the change announced, before the count grows.
  const int column = columnCount_;
  const bool announced = !constructing_ && model_ && model_->beginInsertChildColumns(this, column, column);
  ++columnCount_;
  record_.addAttribute(attribute);
  if (announced) model_->endInsertChildColumns();
  for (auto* node : qAsConst(children_)) node->addAttributeColumn(attribute);
  // Hidden nodes get the column too, so that they match their siblings when a filter lets them
  // return.
  for (auto* node : qAsConst(hiddenChildren_)) node->addAttributeColumn(attribute);
}

void RegionTreeModelItem::removeAttributeColumn(const tavri::ms::AttributeRegion* attribute) {
  if (!attribute) return;
  const auto shown = std::find_if(attributes_.begin(), attributes_.end(),
                                  [attribute](const auto& a) { return a->getId() == attribute->getId(); });
  if (shown == attributes_.end()) return;
  // Holds the attribute until the method ends: the list entry may be its last owner, and the
  // caller's raw pointer is still used for the nodes below.
  const std::shared_ptr<tavri::ms::AttributeRegion> removed = *shown;
  // Asked before the record forgets the attribute and can no longer name its column.
  const int column = record_.getAttributeColumn(removed);
  const bool announced = model_ && model_->beginRemoveChildColumns(this, column, column);
  --columnCount_;
  record_.removeAttribute(removed);
  if (announced) model_->endRemoveChildColumns();
  for (auto* node : children_) node->removeAttributeColumn(attribute);
  for (auto* node : hiddenChildren_) node->removeAttributeColumn(attribute);
  attributes_.erase(std::find(attributes_.begin(), attributes_.end(), removed));
}

void RegionTreeModelItem::setModel(RegionTreeModel* model) {
  model_ = model;
  for (auto* node : children_) node->setModel(model);
  for (auto* node : hiddenChildren_) node->setModel(model);
}

std::unique_ptr<IRegionTreeModelItem> RegionTreeModelItem::clone() const {
  return std::make_unique<RegionTreeModelItem>(*this);
}

void RegionTreeModelItem::setChecked(bool checked) {
  // All counts up the tree are changed before the first redraw is sent, so a view that reads back
  // at once finds the ancestors already correct.
  if (storeChecked(checked)) announceChecked();
}

bool RegionTreeModelItem::storeChecked(bool checked) {
  // Setting the present state again must not reach the ancestors, or they would count the node
  // twice.
  if (checked == record_.isChecked()) return false;
  record_.setChecked(checked);
  for (IRegionTreeModelItem* node = parent_; node; node = node->parent()) {
    auto* ancestor = dynamic_cast<RegionTreeModelItem*>(node);
    if (!ancestor) break;
    // Each ancestor counts every checked node below it, not just its direct children. In A > B >
    // C, checking C gives B and A a count of 1; checking B as well brings A to 2. The walk stops
    // at a group, which keeps no count.
    ancestor->record_.addCheckedDescendants(checked ? 1 : -1);
  }
  return true;
}

// Follows the same path as storeChecked, because the count in each of those records has changed.
void RegionTreeModelItem::announceChecked() {
  emitDataChanged();
  for (IRegionTreeModelItem* node = parent_; node; node = node->parent()) {
    auto* ancestor = dynamic_cast<RegionTreeModelItem*>(node);
    if (!ancestor) break;
    ancestor->emitDataChanged();
  }
}

void RegionTreeModelItem::emitDataChanged() {
  if (model_) model_->emitItemDataChanged(this);
}

tavri::ms::AbstractRegionPtr RegionTreeModelItem::getRegion() const {
  // Null when the record has no object or one that is not a region, so callers have to test the
  // result.
  return std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(record_.getObject());
}
