/*
 * Serves region nodes to Qt views as a tree with the name in column 0 and the entries of
 * attributes_ in the columns after it. An index carries the address of its node, so a node has to
 * outlive the announcement of its removal. Nodes update themselves and report row and column
 * changes through the begin and end pairs, which stay quiet for nodes that no view can reach.
 * Unless checks are recursive, a checked region folds its rows away, so check state and row count
 * must change together. Adding or removing roots and updating the tree do nothing while busy_ is
 * set.
 */
#include "Storage/RegionTree/RegionTreeModel.h"

#include <QFont>

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "Storage/RegionTree/RegionTreeModelGroupItem.h"
#include "Storage/RegionTree/RegionTreeModelItem.h"
#include "Storage/StorageObjectItemRole.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"

namespace {

// The text is both the name the group is created with and the key attributeGroup finds it by.
const char kRegionTreeModelAttributeGroup[] = "Attributes";
const char kRegionTreeModelAttributeType[] = "AttributeRegion";

/// Drops later entries of a region already listed, keeping the first.
void regionTreeModelDropRepeated(std::vector<tavri::ms::AbstractRegionPtr>& regions) {
  std::unordered_set<std::string> seen;
  // The set is captured by reference because remove_if may copy its predicate, and the copies must
  // share what was seen. Ids A, B, A leave A, B; null entries go as well.
  regions.erase(std::remove_if(regions.begin(), regions.end(),
                               [&seen](const tavri::ms::AbstractRegionPtr& region) {
                                 return !region || !seen.insert(region->getId()).second;
                               }),
                regions.end());
}

}  // namespace

RegionTreeModel::RegionTreeModel(QObject* parent) : QAbstractItemModel(parent) { registerRegionMetaTypes(); }

RegionTreeModel::RegionTreeModel(const RegionTreeModel& other)
    : QAbstractItemModel(nullptr),
      regionsCheckable_(other.regionsCheckable_),
      itemsEditable_(other.itemsEditable_),
      itemsRecursiveCheckable_(other.itemsRecursiveCheckable_),
      disableFiltered_(other.disableFiltered_),
      attributes_(other.attributes_),
      italicHeaders_(other.italicHeaders_) {
  registerRegionMetaTypes();
  for (const auto& node : other.topLevelItems_) {
    topLevelItems_.push_back(node->clone());
    // A clone still refers to the model it was copied from, so it has to be bound to this one
    // before it reports anything.
    topLevelItems_.back()->setModel(this);
  }
}

RegionTreeModel::~RegionTreeModel() {
  // The nodes uncheck themselves on the way out; nobody is to hear of it any more.
  for (const auto& node : topLevelItems_) node->setModel(nullptr);
}

IRegionTreeModelItem* RegionTreeModel::nodeOf(const QModelIndex& index) const {
  // The cast from void* is valid only because createIndex is given IRegionTreeModelItem pointers
  // throughout. Passing a pointer of a derived type there could yield a wrong address here.
  return index.isValid() ? static_cast<IRegionTreeModelItem*>(index.internalPointer()) : nullptr;
}

RegionTreeModelItem* RegionTreeModel::regionNodeOf(const QModelIndex& index) const {
  // Null for group nodes as well as for invalid indexes, so callers have to check the result.
  return dynamic_cast<RegionTreeModelItem*>(nodeOf(index));
}

QModelIndex RegionTreeModel::indexOfNode(const IRegionTreeModelItem* node, int column) const {
  if (!node) return {};
  const int row = node->row();
  // A node that the filter took out of its parent's rows has row -1 and therefore no index.
  if (row < 0) return {};
  return createIndex(row, column, const_cast<IRegionTreeModelItem*>(node));
}

QModelIndex RegionTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0) return {};
  if (parent.isValid()) {
    // Handing out an index counts as reading the children: from here on, column changes below this
    // node have to be announced.
    nodeOf(parent)->markChildrenRead();
    IRegionTreeModelItem* child = nodeOf(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
  }
  if (row >= static_cast<int>(topLevelItems_.size())) return {};
  return createIndex(row, column, topLevelItems_[static_cast<std::size_t>(row)].get());
}

QModelIndex RegionTreeModel::parent(const QModelIndex& index) const {
  const IRegionTreeModelItem* node = nodeOf(index);
  if (!node || !node->parent()) return {};
  return indexOfNode(node->parent());
}

bool RegionTreeModel::isFolded(const IRegionTreeModelItem* node) const {
  // With recursive checks nothing folds. Otherwise a checked region does, while a group never
  // does, since the cast below fails for it.
  if (itemsRecursiveCheckable_) return false;
  const auto* region = dynamic_cast<const RegionTreeModelItem*>(node);
  return region && region->isChecked();
}

int RegionTreeModel::rowsBelow(const IRegionTreeModelItem* node) const {
  if (!node) return static_cast<int>(topLevelItems_.size());
  // A folded node keeps its children and only reports none, so unchecking it brings the same rows
  // back.
  return isFolded(node) ? 0 : node->childCount();
}

int RegionTreeModel::columnsBelow(const IRegionTreeModelItem* node) const {
  // Each node counts its own columns, so that a column reaches views parent by parent as the
  // nodes announce it.
  if (const auto* region = dynamic_cast<const RegionTreeModelItem*>(node)) return region->getColumnCount();
  if (const auto* group = dynamic_cast<const RegionTreeModelGroupItem*>(node)) return group->getColumnCount();
  return static_cast<int>(attributes_.size()) + 1;
}

int RegionTreeModel::rowCount(const QModelIndex& parent) const {
  // Children hang below column 0 only, as Qt's tree views expect; the other cells of a row have
  // none.
  if (parent.column() > 0) return 0;
  const IRegionTreeModelItem* node = nodeOf(parent);
  if (node) node->markChildrenRead();
  return rowsBelow(node);
}

int RegionTreeModel::columnCount(const QModelIndex& parent) const {
  const IRegionTreeModelItem* node = nodeOf(parent);
  if (node) node->markChildrenRead();
  return columnsBelow(node);
}

bool RegionTreeModel::hasChildren(const QModelIndex& parent) const {
  if (parent.column() > 0) return false;
  const IRegionTreeModelItem* node = nodeOf(parent);
  // Asks the counts directly instead of through rowCount and columnCount, which would mark the
  // children as read. A view that only wants to know whether to draw an expander thus leaves the
  // node unread.
  return rowsBelow(node) > 0 && columnsBelow(node) > 0;
}

QVariant RegionTreeModel::data(const QModelIndex& index, int role) const {
  const IRegionTreeModelItem* node = nodeOf(index);
  return node ? node->data(index, role) : QVariant();
}

Qt::ItemFlags RegionTreeModel::flags(const QModelIndex& index) const {
  const IRegionTreeModelItem* node = nodeOf(index);
  if (!node) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (disableFiltered_ && node->isFiltered()) flags = Qt::NoItemFlags;
  if (index.column() == 0) {
    if (regionsCheckable_) flags |= Qt::ItemIsUserCheckable;
    if (itemsEditable_) flags |= Qt::ItemIsEditable;
  } else if (index.column() <= static_cast<int>(attributes_.size())) {
    // The node decides for each cell whether its attribute value can be edited; the model's
    // itemsEditable_ governs the name column alone.
    if (node->data(index, ValueEditableRole).toBool()) flags |= Qt::ItemIsEditable;
  }
  return flags;
}

QVariant RegionTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0) return QVariant();
  const auto attribute = section >= 1 ? attributeOfColumn(section) : nullptr;
  switch (role) {
    case Qt::TextAlignmentRole:
      return static_cast<int>(Qt::AlignLeft);
    case Qt::DisplayRole:
      if (section == 0) return tr("Name");
      // The name is read only while the attribute still exists in its storage; a column whose
      // attribute has gone shows no title until updateTree removes it.
      if (attribute && attribute->getStorage() && attribute->exists()) {
        return QString::fromStdString(attribute->getName().toString());
      }
      return QVariant();
    case ObjectIdRole:
      if (section == 0) return QString();
      if (attribute) return QString::fromStdString(attribute->getId());
      return QVariant();
    case Qt::FontRole: {
      // Section 1 belongs to entry 0 of italicHeaders_, because the name column has no entry of
      // its own.
      if (section < 1 || section > static_cast<int>(italicHeaders_.size())) return QVariant();
      QFont font = QAbstractItemModel::headerData(section, orientation, role).value<QFont>();
      font.setItalic(italicHeaders_[static_cast<std::size_t>(section - 1)]);
      return font;
    }
    default:
      return QVariant();
  }
}

std::shared_ptr<tavri::ms::AttributeRegion> RegionTreeModel::attributeOfColumn(int column) const {
  // Column 0 is the name, so column c maps to entry c - 1. With two attributes, columns 1 and 2
  // give an attribute, while 0 and 3 give null.
  if (column < 1 || column > static_cast<int>(attributes_.size())) return nullptr;
  return attributes_[static_cast<std::size_t>(column - 1)];
}

bool RegionTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  const Qt::ItemFlags itemFlags = flags(index);
  const bool fontOfName = role == Qt::FontRole && index.column() == 0;
  // A font for the name is accepted even when the cell is neither editable nor checkable; any
  // other role needs one of the two flags.
  if (!(itemFlags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) && !fontOfName) return false;
  RegionTreeModelItem* node = regionNodeOf(index);
  if (!node) return false;
  const auto region = node->getRegion();
  // A region without storage, or one already removed, is refused before anything tries to write to
  // it.
  if (!region || !region->getStorage() || !region->exists() || region->isRemoved()) return false;
  if (role == Qt::CheckStateRole) {
    // Only Qt::Checked counts as checked; a partial state unchecks the region.
    const bool checked = value.toInt() == Qt::Checked;
    // Setting the present state succeeds without a signal, so a view that repeats a check causes
    // no further work.
    if (checked == node->isChecked()) return true;
    setNodeChecked(node, checked);
    Q_EMIT checkStateChanged(region, checked, index);
    return true;
  }
  if (index.column() == 0) return setNameData(index, node, value, role);
  if (role != Qt::EditRole) return false;
  return setAttributeData(index, node, value);
}

void RegionTreeModel::setNodeChecked(RegionTreeModelItem* node, bool checked) {
  const int rows = node->childCount();
  // Rows are announced only if they really fold or unfold under a node that views can reach. A
  // node without rows has to take this way too, since its range would be 0 .. -1, which Qt does
  // not accept.
  if (itemsRecursiveCheckable_ || rows == 0 || checked == node->isChecked() || !isReachable(node)) {
    node->setChecked(checked);
    return;
  }
  // Without recursive checks a checked region folds its rows away: views hear of them.
  const QModelIndex index = indexOfNode(node);
  if (checked) {
    beginRemoveRows(index, 0, rows - 1);
    // rowCount depends on the stored state, so the state has to change between begin and end. For
    // a region with three rows, rows 0 .. 2 are announced as removed and the count drops from 3 to
    // 0 right here.
    node->storeChecked(true);
    endRemoveRows();
  } else {
    beginInsertRows(index, 0, rows - 1);
    node->storeChecked(false);
    endInsertRows();
  }
  // Comes after the end call, so that whoever reacts to the check finds the row change finished.
  node->announceChecked();
}

bool RegionTreeModel::isReachable(const IRegionTreeModelItem* node) const {
  // Climbs to the root. Each step has to be listed in its holder's rows, and no holder may be
  // folded; the node's own fold does not matter here, exposesRows adds that test.
  for (const IRegionTreeModelItem* step = node; step; step = step->parent()) {
    const IRegionTreeModelItem* holder = step->parent();
    if (!holder) {
      const int row = step->row();
      // A top-level node counts only if the slot with its row number holds this very node. One
      // still under construction fails: with row 0 the slot belongs to another node or is missing,
      // with row 2 of two there is no slot.
      return row >= 0 && row < static_cast<int>(topLevelItems_.size()) &&
             topLevelItems_[static_cast<std::size_t>(row)].get() == step;
    }
    if (holder->indexOf(step) < 0 || isFolded(holder)) return false;
  }
  return false;
}

bool RegionTreeModel::exposesRows(const IRegionTreeModelItem* node) const {
  return isReachable(node) && !isFolded(node);
}

bool RegionTreeModel::beginInsertChildRows(IRegionTreeModelItem* node, int first, int last) {
  // False means that nothing was begun, and the matching end call must then be left out. The same
  // holds for the other begin methods below.
  if (!exposesRows(node)) return false;
  beginInsertRows(indexOfNode(node), first, last);
  return true;
}

void RegionTreeModel::endInsertChildRows() { endInsertRows(); }

bool RegionTreeModel::beginRemoveChildRows(IRegionTreeModelItem* node, int first, int last) {
  if (!exposesRows(node)) return false;
  beginRemoveRows(indexOfNode(node), first, last);
  return true;
}

void RegionTreeModel::endRemoveChildRows() { endRemoveRows(); }

bool RegionTreeModel::beginInsertChildColumns(IRegionTreeModelItem* node, int first, int last) {
  // Besides being exposed, the node must have been read from outside before its columns are
  // announced.
  if (!node->areChildrenRead() || !exposesRows(node)) return false;
  beginInsertColumns(indexOfNode(node), first, last);
  return true;
}

void RegionTreeModel::endInsertChildColumns() { endInsertColumns(); }

bool RegionTreeModel::beginRemoveChildColumns(IRegionTreeModelItem* node, int first, int last) {
  if (!node->areChildrenRead() || !exposesRows(node)) return false;
  beginRemoveColumns(indexOfNode(node), first, last);
  return true;
}

void RegionTreeModel::endRemoveChildColumns() { endRemoveColumns(); }

void RegionTreeModel::emitItemDataChanged(IRegionTreeModelItem* node) {
  if (!isReachable(node)) return;
  // A node's cells lie in the columns of its parent, so the parent's count gives the range. With
  // three columns the signal covers 0 .. 2, and the empty role list stands for all roles.
  const int columns = columnsBelow(node->parent());
  Q_EMIT dataChanged(indexOfNode(node, 0), indexOfNode(node, columns - 1), {});
}

RegionTreeModelGroupItem* RegionTreeModel::attributeGroup() const {
  for (const auto& node : topLevelItems_) {
    auto* group = dynamic_cast<RegionTreeModelGroupItem*>(node.get());
    if (group && group->getName() == kRegionTreeModelAttributeGroup) return group;
  }
  return nullptr;
}

void RegionTreeModel::renumberTopLevel() {
  // Indexes are built from the stored row numbers, so this has to run before the end call of each
  // insertion or removal. After row 1 of four is erased, the nodes hold 0, 2, 3 and become 0, 1,
  // 2.
  for (std::size_t row = 0; row < topLevelItems_.size(); ++row) topLevelItems_[row]->setRow(static_cast<int>(row));
}

void RegionTreeModel::insertRegionRow(const tavri::ms::AbstractRegionPtr& region, int row) {
  // The subtree is built before its root row is announced: one insertion for the whole tree
  // instead of one per parent, which a sorting view would answer each time.
  auto item = std::make_unique<RegionTreeModelItem>(region, row, this, attributes_);
  // The node is not in topLevelItems_ yet, so isReachable fails for it and its children, and the
  // rows added here are not announced one by one.
  item->update();
  beginInsertRows(QModelIndex(), row, row);
  topLevelItems_.insert(topLevelItems_.begin() + row, std::move(item));
  renumberTopLevel();
  endInsertRows();
}

void RegionTreeModel::prependRootRegion(const tavri::ms::AbstractRegionPtr& region) {
  // Attribute regions are not accepted here; setRootRegion is the way that puts them into their
  // group.
  if (busy_ || !region || region->getType() == kRegionTreeModelAttributeType) return;
  BusyScope busy(busy_);
  insertRegionRow(region, 0);
}

void RegionTreeModel::setRootRegion(const tavri::ms::AbstractRegionPtr& region) {
  if (busy_ || !region) return;
  BusyScope busy(busy_);
  const int row = static_cast<int>(topLevelItems_.size());
  if (region->getType() != kRegionTreeModelAttributeType) {
    insertRegionRow(region, row);
    return;
  }
  RegionTreeModelGroupItem* group = attributeGroup();
  if (!group) {
    beginInsertRows(QModelIndex(), row, row);
    topLevelItems_.push_back(
        std::make_unique<RegionTreeModelGroupItem>(QString(kRegionTreeModelAttributeGroup), row, this, attributes_));
    group = static_cast<RegionTreeModelGroupItem*>(topLevelItems_.back().get());
    group->update();
    endInsertRows();
  }
  group->addRegion(region);
  // Sent for each attribute region added, even when the group was there before.
  Q_EMIT addedAttributeGroup(indexOfNode(group));
}

void RegionTreeModel::removeRootRegion(const tavri::ms::StorageObjectPtr& object) {
  if (busy_ || !object) return;
  if (object->getType() == kRegionTreeModelAttributeType) {
    RegionTreeModelGroupItem* group = attributeGroup();
    if (!group) return;
    group->removeRegion(object);
    if (group->childCount() > 0) return;
    const int row = group->row();
    beginRemoveRows(QModelIndex(), row, row);
    auto removed = std::move(topLevelItems_[static_cast<std::size_t>(row)]);
    topLevelItems_.erase(topLevelItems_.begin() + row);
    renumberTopLevel();
    endRemoveRows();
    return;
  }
  for (std::size_t row = 0; row < topLevelItems_.size(); ++row) {
    auto* node = dynamic_cast<RegionTreeModelItem*>(topLevelItems_[row].get());
    const auto region = node ? node->getRegion() : nullptr;
    // Matches by id, so a different pointer to the same stored object also finds its row. Only
    // top-level nodes are compared, and the search ends with the first match.
    if (!region || region->getId() != object->getId()) continue;
    beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
    auto removed = std::move(topLevelItems_[row]);
    topLevelItems_.erase(topLevelItems_.begin() + static_cast<std::ptrdiff_t>(row));
    renumberTopLevel();
    endRemoveRows();
    // Destroyed once no view can reach it any more.
    removed->setModel(nullptr);
    return;
  }
}

void RegionTreeModel::clear() {
  if (topLevelItems_.empty()) return;
  // Unchecking can unfold rows, and those insertions must not fall inside the model reset, so it
  // is done first, while the nodes still have their model.
  uncheckAll();
  beginResetModel();
  for (const auto& node : topLevelItems_) node->setModel(nullptr);
  topLevelItems_.clear();
  attributes_.clear();
  italicHeaders_.clear();
  endResetModel();
}

void RegionTreeModel::updateTree() {
  if (busy_) return;
  // Works on a copy, because removeAttributeColumn erases from attributes_ during the loop.
  // Columns of vanished attributes go before the nodes update, so the nodes no longer have to read
  // them.
  const auto shown = attributes_;
  for (const auto& attribute : shown) {
    if (!attribute->getStorage() || !attribute->exists()) removeAttributeColumn(attribute.get());
  }
  for (std::size_t row = 0; row < topLevelItems_.size(); ++row) topLevelItems_[row]->update();
}

void RegionTreeModel::updateSubTree(const tavri::ms::AbstractRegionPtr& region) {
  if (busy_) return;
  // Reaches only the first node that shows the region; without one, the index is invalid and
  // nothing happens.
  if (IRegionTreeModelItem* node = nodeOf(indexOfRegion(region))) node->update();
}

void RegionTreeModel::updateItem(const tavri::ms::StorageObjectPtr& object, bool recursive) {
  if (!object) return;
  // A region can appear in several places, so all its nodes are refreshed, and only those whose
  // refresh returns true are reported.
  for (const QModelIndex& index : indexesOfRegion(object)) {
    RegionTreeModelItem* node = regionNodeOf(index);
    if (node && node->getRecord().refresh()) emitItemDataChanged(node);
  }
  const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object);
  if (!region) return;
  bool valueShown = false;
  if (const auto value = std::dynamic_pointer_cast<tavri::ms::AttributeValueRegion>(object)) {
    const auto& attribute = value->getAttributeRegion();
    valueShown = attribute && std::any_of(attributes_.begin(), attributes_.end(), [&attribute](const auto& shown) {
                   return shown->getId() == attribute->getId();
                 });
  }
  // The regions of a shown value show its name in their cell; the same regions are the
  // value's children, so one pass serves both.
  if (!valueShown && !recursive) return;
  // The children are called with recursive set, so a shown value refreshes its whole subtree even
  // if the caller asked for this object alone.
  for (const auto& child : region->getChildren()) updateItem(child, true);
}

void RegionTreeModel::updateAttribute(const tavri::ms::AbstractRegionPtr& region,
                                      const std::shared_ptr<tavri::ms::AttributeRegion>& attribute, bool recursive) {
  if (!region || !attribute) return;
  for (const QModelIndex& index : indexesOfRegion(region)) {
    RegionTreeModelItem* node = regionNodeOf(index);
    if (node && node->getRecord().refreshAttribute(*attribute)) emitItemDataChanged(node);
  }
  bool valueShown = false;
  if (const auto value = std::dynamic_pointer_cast<tavri::ms::AttributeValueRegion>(region)) {
    // Unlike in updateItem, the value has to belong to the attribute being updated; a value of
    // another shown attribute does not pull in its children.
    valueShown = value->getAttributeRegion() && value->getAttributeRegion()->getId() == attribute->getId();
  }
  if (!valueShown && !recursive) return;
  for (const auto& child : region->getChildren()) updateAttribute(child, attribute, true);
}

void RegionTreeModel::updateAttributeOfRegions(const std::vector<tavri::ms::AbstractRegionPtr>& regions,
                                               const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  auto unique = regions;
  // A region listed twice is refreshed once, and null entries are dropped. The caller's list stays
  // as it was.
  regionTreeModelDropRepeated(unique);
  for (const auto& region : unique) updateAttribute(region, attribute, true);
}

void RegionTreeModel::addAttributeColumn(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  if (!attribute) return;
  for (const auto& shown : attributes_) {
    if (shown->getId() == attribute->getId()) return;
  }
  // The new column goes last: with two attributes the columns are 0 .. 2 and the new one is 3.
  const int column = columnCount();
  beginInsertColumns(QModelIndex(), column, column);
  attributes_.push_back(attribute);
  // italicHeaders_ runs parallel to attributes_, so both have to grow and shrink at the same
  // position between begin and end.
  italicHeaders_.push_back(false);
  endInsertColumns();
  for (std::size_t row = 0; row < topLevelItems_.size(); ++row) topLevelItems_[row]->addAttributeColumn(attribute);
}

void RegionTreeModel::removeAttributeColumn(const tavri::ms::AttributeRegion* attribute) {
  if (!attribute) return;
  const auto shown = std::find_if(attributes_.begin(), attributes_.end(),
                                  [attribute](const auto& a) { return a->getId() == attribute->getId(); });
  if (shown == attributes_.end()) return;
  // The position is taken before the erase, which invalidates the iterator. Entry 1 of attributes_
  // is column 2, as the name comes first.
  const auto position = shown - attributes_.begin();
  // Keeps the attribute alive while the nodes compare with it.
  const auto removed = *shown;
  const int column = static_cast<int>(position) + 1;
  beginRemoveColumns(QModelIndex(), column, column);
  attributes_.erase(shown);
  italicHeaders_.erase(italicHeaders_.begin() + position);
  endRemoveColumns();
  for (std::size_t row = 0; row < topLevelItems_.size(); ++row) {
    topLevelItems_[row]->removeAttributeColumn(removed.get());
  }
}

void RegionTreeModel::setAttributeColumnItalic(int column, bool italic) {
  if (column < 1 || column > static_cast<int>(italicHeaders_.size())) return;
  italicHeaders_[static_cast<std::size_t>(column - 1)] = italic;
}

tavri::ms::AbstractRegionPtr RegionTreeModel::getRegion(const QModelIndex& index) const {
  const RegionTreeModelItem* node = regionNodeOf(index);
  return node ? node->getRegion() : nullptr;
}

QModelIndex RegionTreeModel::indexOfRegion(const tavri::ms::StorageObjectPtr& object) const {
  if (!object) return {};
  for (const auto& node : topLevelItems_) {
    // Takes the first hit in row order, so a region shown under several roots yields the index
    // under the topmost one.
    if (IRegionTreeModelItem* found = node->findItem(object)) return indexOfNode(found);
  }
  return {};
}

QModelIndexList RegionTreeModel::indexesOfRegion(const tavri::ms::StorageObjectPtr& object) const {
  QModelIndexList indexes;
  if (!object) return indexes;
  for (const auto& node : topLevelItems_) {
    for (IRegionTreeModelItem* found : node->findItems(object)) indexes.append(indexOfNode(found));
  }
  return indexes;
}

bool RegionTreeModel::isFiltered(const QModelIndex& index) const {
  const IRegionTreeModelItem* node = nodeOf(index);
  return node && node->isFiltered();
}

std::vector<tavri::ms::AbstractRegionPtr> RegionTreeModel::getCheckedRegions() const {
  std::vector<tavri::ms::AbstractRegionPtr> regions;
  for (const auto& node : topLevelItems_) node->getCheckedRegions(regions, itemsRecursiveCheckable_);
  // A region shown in several places can be collected from each of them; callers get it once, at
  // its first position.
  regionTreeModelDropRepeated(regions);
  return regions;
}

std::vector<tavri::ms::AbstractRegionPtr> RegionTreeModel::getUncheckedRegions() const {
  std::vector<tavri::ms::AbstractRegionPtr> regions;
  for (const auto& node : topLevelItems_) node->getUncheckedRegions(regions, itemsRecursiveCheckable_);
  regionTreeModelDropRepeated(regions);
  return regions;
}

std::vector<tavri::ms::AbstractRegionPtr> RegionTreeModel::getRegionsWithAncestors(
    const QModelIndexList& indexes) const {
  std::vector<tavri::ms::AbstractRegionPtr> regions;
  for (const QModelIndex& index : indexes) {
    const auto region = getRegion(index);
    if (!region) continue;
    regions.push_back(region);
    // The climb stops at the first parent of another type. Repeats are kept: two selected siblings
    // with the parent P give first, P, second, P.
    for (auto parent = region->getParent(); parent && parent->getType() == "Region"; parent = parent->getParent()) {
      regions.push_back(parent);
    }
  }
  return regions;
}

void RegionTreeModel::setFilter(const Predicate& predicate, bool hideFiltered) {
  // The answers are not used: a top-level node has no parent to hide it and stays a row whatever
  // its own filter returns.
  for (std::size_t row = 0; row < topLevelItems_.size(); ++row) topLevelItems_[row]->filter(predicate, hideFiltered);
}

void RegionTreeModel::setFilterText(const QString& text, bool hideFiltered) {
  setFilter(
      [this, text](const tavri::ms::StorageObjectPtr& object) {
        if (!object) return true;
        // An empty text matches each object, which lifts an earlier filter.
        if (text.isEmpty()) return false;
        const QModelIndex first = indexOfRegion(object);
        if (!first.isValid()) return true;
        for (int column = 0; column < columnCount(); ++column) {
          // One column containing the text is enough for a match, so attribute values are searched
          // as well as names. The text is read from the first node that shows the object.
          if (first.siblingAtColumn(column).data().toString().contains(text, Qt::CaseInsensitive)) return false;
        }
        return true;
      },
      hideFiltered);
}

void RegionTreeModel::setAllChecked(bool checked) {
  std::deque<IRegionTreeModelItem*> queue;
  for (const auto& node : topLevelItems_) queue.push_back(node.get());
  while (!queue.empty()) {
    IRegionTreeModelItem* node = queue.front();
    queue.pop_front();
    if (auto* region = dynamic_cast<RegionTreeModelItem*>(node)) setNodeChecked(region, checked);
    // Rows folded under a checked region are not reached and keep their state.
    if (isFolded(node)) continue;
    for (int row = 0; row < node->childCount(); ++row) queue.push_back(node->child(row));
  }
}

void RegionTreeModel::uncheckAll() {
  setAllChecked(false);
  // Sent once after the whole walk, even if nothing was checked before.
  Q_EMIT uncheckedAll();
}
