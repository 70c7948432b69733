#pragma once

#include <QList>

#include <vector>

#include "Storage/RegionTree/IRegionTreeModelItem.h"

class RegionTreeModelItem;

/// A node whose rows are region nodes: the child list that region nodes and group nodes
/// share, with the look-ups and walks over it. The node owns its children.
class RegionTreeModelParentItem : public IRegionTreeModelItem {
public:
  int indexOf(const IRegionTreeModelItem* child) const override;
  IRegionTreeModelItem* child(int row) const override;
  int childCount() const override;

protected:
  explicit RegionTreeModelParentItem(int row);
  /// Deep copies of the other's children, held by this node.
  RegionTreeModelParentItem(const RegionTreeModelParentItem& other);
  ~RegionTreeModelParentItem() override;

  /// Destroys the children; a derived node calls it while it is still whole, so that each
  /// child's unchecking reaches the ancestors.
  void deleteChildren();
  /// Deep copies of the nodes, held by the parent.
  static QList<RegionTreeModelItem*> copyNodes(const QList<RegionTreeModelItem*>& nodes, IRegionTreeModelItem* parent);
  /// The first child's subtree node showing the object; hidden nodes are not searched.
  IRegionTreeModelItem* findInChildren(const tavri::ms::StorageObjectPtr& object) const;
  QList<IRegionTreeModelItem*> findAllInChildren(const tavri::ms::StorageObjectPtr& object) const;
  /// The checked (or unchecked) regions of the children's subtrees, appended in row order.
  void collectChildRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions, bool checked, bool recursive) const;

  QList<RegionTreeModelItem*> children_;
};
