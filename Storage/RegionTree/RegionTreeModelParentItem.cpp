/*
 * Keeps the child rows of a tree node as raw pointers that the node owns: copying a node
 * duplicates its whole child list, and destroying it deletes the list. Look-ups and collections
 * walk children_ in row order and pass the question on to each child's own method, so how deep
 * they reach is decided by the child.
 */
#include "Storage/RegionTree/RegionTreeModelParentItem.h"

#include "Storage/RegionTree/RegionTreeModelItem.h"

RegionTreeModelParentItem::RegionTreeModelParentItem(int row) : IRegionTreeModelItem(row) {}

RegionTreeModelParentItem::RegionTreeModelParentItem(const RegionTreeModelParentItem& other)
    : IRegionTreeModelItem(other), children_(copyNodes(other.children_, this)) {}

// By now the derived part of the node is gone. If its destructor has already called
// deleteChildren, the list is empty and this call does nothing.
RegionTreeModelParentItem::~RegionTreeModelParentItem() { deleteChildren(); }

void RegionTreeModelParentItem::deleteChildren() {
  qDeleteAll(children_);
  children_.clear();
}

QList<RegionTreeModelItem*> RegionTreeModelParentItem::copyNodes(const QList<RegionTreeModelItem*>& nodes,
                                                                 IRegionTreeModelItem* parent) {
  QList<RegionTreeModelItem*> copies;
  for (const auto* node : nodes) {
    // The copy constructor takes care of everything below the node, so only the top of each copied
    // subtree needs its new parent set here.
    auto* copy = new RegionTreeModelItem(*node);
    copy->setParent(parent);
    copies.append(copy);
  }
  return copies;
}

int RegionTreeModelParentItem::indexOf(const IRegionTreeModelItem* child) const {
  for (int i = 0; i < children_.size(); ++i) {
    if (children_[i] == child) return i;
  }
  // Tells a node that is not a direct child apart from the child at row 0.
  return -1;
}

IRegionTreeModelItem* RegionTreeModelParentItem::child(int row) const {
  return row >= 0 && row < children_.size() ? children_[row] : nullptr;
}

int RegionTreeModelParentItem::childCount() const { return children_.size(); }

IRegionTreeModelItem* RegionTreeModelParentItem::findInChildren(const tavri::ms::StorageObjectPtr& object) const {
  for (auto* node : children_) {
    if (auto* found = node->findItem(object)) return found;
  }
  return nullptr;
}

QList<IRegionTreeModelItem*> RegionTreeModelParentItem::findAllInChildren(
    const tavri::ms::StorageObjectPtr& object) const {
  QList<IRegionTreeModelItem*> found;
  for (auto* node : children_) found.append(node->findItems(object));
  return found;
}

void RegionTreeModelParentItem::collectChildRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions, bool checked,
                                                    bool recursive) const {
  for (const auto* node : children_) {
    if (checked) {
      node->getCheckedRegions(regions, recursive);
    } else {
      node->getUncheckedRegions(regions, recursive);
    }
  }
}
