#pragma once

#include <QList>
#include <QModelIndex>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "tavri/ms/AbstractRegion.h"

namespace tavri::ms {
class AttributeRegion;
}
class RegionTreeModel;

/// A node of the region tree that RegionTreeModel serves: a region's node or a named group of
/// region nodes. Nodes keep their children in step with the region graph and tell their model
/// about every row and column they insert or remove.
class IRegionTreeModelItem {
public:
  /// Answers true for a stored object that does not match the tree's search.
  using Predicate = std::function<bool(const tavri::ms::StorageObjectPtr&)>;

  explicit IRegionTreeModelItem(int row);
  IRegionTreeModelItem(const IRegionTreeModelItem&) = default;
  IRegionTreeModelItem& operator=(const IRegionTreeModelItem&) = delete;
  virtual ~IRegionTreeModelItem();

  virtual void setRow(int row);
  /// The row among the parent's rows; -1 for a node the filter took out of its parent's rows.
  virtual int row() const;
  virtual IRegionTreeModelItem* parent() const;
  virtual void setParent(IRegionTreeModelItem* parent);
  /// The child's row; -1 when it is not one of the rows.
  virtual int indexOf(const IRegionTreeModelItem* child) const = 0;
  /// Null for a row outside 0 .. childCount() - 1.
  virtual IRegionTreeModelItem* child(int row) const = 0;
  virtual int childCount() const = 0;
  virtual QVariant data(const QModelIndex& index, int role) const = 0;
  /// Applies the predicate to the subtree; true when the parent is to hide this node.
  virtual bool filter(const Predicate& predicate, bool hideFiltered) = 0;
  virtual bool isFiltered() const = 0;
  /// The first node of the subtree (node before rows, depth first) showing the object, by id;
  /// hidden nodes are not searched.
  virtual IRegionTreeModelItem* findItem(const tavri::ms::StorageObjectPtr& object) = 0;
  virtual QList<IRegionTreeModelItem*> findItems(const tavri::ms::StorageObjectPtr& object) = 0;
  virtual void getCheckedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions, bool recursive) const = 0;
  virtual void getUncheckedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions, bool recursive) const = 0;
  /// Re-reads the node and brings its children in step with the region graph.
  virtual void update() = 0;
  virtual void addAttributeColumn(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) = 0;
  virtual void removeAttributeColumn(const tavri::ms::AttributeRegion* attribute) = 0;
  virtual void setModel(RegionTreeModel* model) = 0;
  /// A deep copy of the subtree, still bound to this node's model.
  virtual std::unique_ptr<IRegionTreeModelItem> clone() const = 0;

  /// Whether anyone outside has asked for the count or an index of the node's rows or columns.
  /// Until then nobody can hold a view of its columns, and a new column below it needs no
  /// announcement: announced, a sorting proxy would sort the node's rows to take it in.
  bool areChildrenRead() const { return childrenRead_; }
  void markChildrenRead() const { childrenRead_ = true; }

protected:
  int row_;
  IRegionTreeModelItem* parent_ = nullptr;

private:
  mutable bool childrenRead_ = false;
};
