/*
 * Gathers region nodes under a named row that has no region of its own. Searches, filters,
 * updates, column changes and a change of model are passed on to the members. The attribute list
 * gives the columns below the group and is handed to new members, so it must grow and shrink
 * together with theirs. Updating refreshes the members without adding or removing any; addRegion
 * and removeRegion do that, between the begin and end calls of the model.
 */
#include "Storage/RegionTree/RegionTreeModelGroupItem.h"

#include <algorithm>

#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeModelItem.h"
#include "Storage/StorageObjectItemRole.h"
#include "tavri/ms/AttributeRegion.h"

RegionTreeModelGroupItem::RegionTreeModelGroupItem(const QString& name, int row, RegionTreeModel* model,
                                                   const AttributeList& attributes)
    : RegionTreeModelParentItem(row), attributes_(attributes), model_(model), name_(name) {}

// The copy still refers to the other's model; setModel moves it and its members to another one.
RegionTreeModelGroupItem::RegionTreeModelGroupItem(const RegionTreeModelGroupItem& other)
    : RegionTreeModelParentItem(other), attributes_(other.attributes_), model_(other.model_), name_(other.name_) {}

// The members go while the group is still whole: a checked one unchecks itself as it is destroyed
// and inspects its parent with a dynamic_cast.
RegionTreeModelGroupItem::~RegionTreeModelGroupItem() { deleteChildren(); }

QVariant RegionTreeModelGroupItem::data(const QModelIndex& index, int role) const {
  if (index.column() == 0 && (role == Qt::DisplayRole || role == SortKeyRole)) return name_;
  return QVariant();
}

// The members' answers are dropped and false is returned, so neither the group nor a member is
// hidden. Rows further down can still go, because each member hides its own sub-rows.
bool RegionTreeModelGroupItem::filter(const Predicate& predicate, bool hideFiltered) {
  for (auto* node : children_) node->filter(predicate, hideFiltered);
  return false;
}

bool RegionTreeModelGroupItem::isFiltered() const { return false; }

IRegionTreeModelItem* RegionTreeModelGroupItem::findItem(const tavri::ms::StorageObjectPtr& object) {
  return findInChildren(object);
}

QList<IRegionTreeModelItem*> RegionTreeModelGroupItem::findItems(const tavri::ms::StorageObjectPtr& object) {
  return findAllInChildren(object);
}

void RegionTreeModelGroupItem::getCheckedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions,
                                                 bool recursive) const {
  collectChildRegions(regions, true, recursive);
  // Two members may lead to the same region, and callers want it once.
  removeRepeatedRegions(regions);
}

void RegionTreeModelGroupItem::getUncheckedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions,
                                                   bool recursive) const {
  collectChildRegions(regions, false, recursive);
  removeRepeatedRegions(regions);
}

void RegionTreeModelGroupItem::removeRepeatedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions) {
  const auto byId = [](const tavri::ms::AbstractRegionPtr& a, const tavri::ms::AbstractRegionPtr& b) {
    return a->getId() < b->getId();
  };
  const auto sameId = [](const tavri::ms::AbstractRegionPtr& a, const tavri::ms::AbstractRegionPtr& b) {
    return a->getId() == b->getId();
  };
  // Null entries go first, since both comparisons dereference their arguments.
  regions.erase(std::remove(regions.begin(), regions.end(), nullptr), regions.end());
  // std::unique drops equal neighbours only, so equal ids must be brought together first: b, a, b
  // becomes a, b, b and then a, b.
  std::sort(regions.begin(), regions.end(), byId);
  regions.erase(std::unique(regions.begin(), regions.end(), sameId), regions.end());
}

void RegionTreeModelGroupItem::update() {
  for (auto* node : children_) node->update();
}

void RegionTreeModelGroupItem::addAttributeColumn(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  if (!attribute) return;
  for (const auto& shown : attributes_) {
    if (shown->getId() == attribute->getId()) return;
  }
  // Column 0 is the name, so with two attributes shown, in columns 1 and 2, the new one becomes
  // column 3.
  const int column = static_cast<int>(attributes_.size()) + 1;
  const bool announced = model_ && model_->beginInsertChildColumns(this, column, column);
  attributes_.push_back(attribute);
  if (announced) model_->endInsertChildColumns();
  // The members follow after the group's own change has ended: each announces columns for the rows
  // below itself, and those begin and end pairs must not nest in this one.
  for (auto* node : children_) node->addAttributeColumn(attribute);
}

void RegionTreeModelGroupItem::removeAttributeColumn(const tavri::ms::AttributeRegion* attribute) {
  if (!attribute) return;
  const auto shown = std::find_if(attributes_.begin(), attributes_.end(),
                                  [attribute](const auto& a) { return a->getId() == attribute->getId(); });
  if (shown == attributes_.end()) return;
  // Worked out before the erase, which makes the iterator invalid.
  const int column = static_cast<int>(shown - attributes_.begin()) + 1;
  const bool announced = model_ && model_->beginRemoveChildColumns(this, column, column);
  attributes_.erase(shown);
  if (announced) model_->endRemoveChildColumns();
  for (auto* node : children_) node->removeAttributeColumn(attribute);
}

void RegionTreeModelGroupItem::setModel(RegionTreeModel* model) {
  model_ = model;
  for (auto* node : children_) node->setModel(model);
}

std::unique_ptr<IRegionTreeModelItem> RegionTreeModelGroupItem::clone() const {
  return std::make_unique<RegionTreeModelGroupItem>(*this);
}

void RegionTreeModelGroupItem::addRegion(const tavri::ms::AbstractRegionPtr& region) {
  const int row = children_.size();
  const bool announced = model_ && model_->beginInsertChildRows(this, row, row);
  auto* node = new RegionTreeModelItem(region, this, model_, attributes_);
  children_.append(node);
  if (announced) model_->endInsertChildRows();
  // Construction leaves the subtree unbuilt. It is added now, when the member's row is announced
  // and the sub-rows have a parent that views can know.
  node->update();
}

void RegionTreeModelGroupItem::removeRegion(const tavri::ms::StorageObjectPtr& object) {
  if (!object) return;
  for (int row = 0; row < children_.size(); ++row) {
    const auto region = children_[row]->getRegion();
    if (!region || region->getId() != object->getId()) continue;
    const bool announced = model_ && model_->beginRemoveChildRows(this, row, row);
    // Detached between begin and end but deleted after the end, because destroying a checked node
    // sends change signals through the model.
    RegionTreeModelItem* node = children_.takeAt(row);
    if (announced) model_->endRemoveChildRows();
    delete node;
    return;
  }
}
