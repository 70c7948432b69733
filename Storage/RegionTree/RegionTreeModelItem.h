#pragma once

#include <QList>

#include <memory>
#include <vector>

#include "Storage/RegionTree/RegionTreeModelParentItem.h"
#include "Storage/StorageObjectModelItem.h"

/// The node of one stored region (a region, an attribute or an attribute value). Its rows are
/// the region's children in the region graph; children that the search hides wait in a list of
/// their own and come back as the last rows on the next filter pass. All it shows comes from
/// its StorageObjectModelItem record.
class RegionTreeModelItem : public RegionTreeModelParentItem {
public:
  using AttributeList = std::vector<std::shared_ptr<tavri::ms::AttributeRegion>>;

  /// A top-level node at that row.
  RegionTreeModelItem(const tavri::ms::AbstractRegionPtr& region, int row, RegionTreeModel* model,
                      const AttributeList& attributes);
  /// A node under the holder. Either way the node has no children until its update runs.
  RegionTreeModelItem(const tavri::ms::AbstractRegionPtr& region, IRegionTreeModelItem* holder,
                      RegionTreeModel* model, const AttributeList& attributes);
  /// A deep copy, rows and hidden children alike, bound to the same model.
  RegionTreeModelItem(const RegionTreeModelItem& other);
  /// Unchecks the node first, so that its ancestors no longer count it.
  ~RegionTreeModelItem() override;

  int row() const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool filter(const Predicate& predicate, bool hideFiltered) override;
  bool isFiltered() const override;
  IRegionTreeModelItem* findItem(const tavri::ms::StorageObjectPtr& object) override;
  QList<IRegionTreeModelItem*> findItems(const tavri::ms::StorageObjectPtr& object) override;
  void getCheckedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions, bool recursive) const override;
  void getUncheckedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions, bool recursive) const override;
  void update() override;
  void addAttributeColumn(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) override;
  void removeAttributeColumn(const tavri::ms::AttributeRegion* attribute) override;
  void setModel(RegionTreeModel* model) override;
  std::unique_ptr<IRegionTreeModelItem> clone() const override;

  /// Checks or unchecks the node; its region ancestors count it as a checked descendant.
  void setChecked(bool checked);
  /// The two halves of setChecked, for a model that announces rows in between: the first
  /// stores the state and the ancestors' counts (false when nothing changed), the second
  /// tells the model about the changed rows.
  bool storeChecked(bool checked);
  void announceChecked();
  /// Columns below this node: "Name" and its attribute columns.
  int getColumnCount() const { return columnCount_; }
  bool isChecked() const { return record_.isChecked(); }
  int getCheckedDescendants() const { return record_.getCheckedDescendants(); }

  /// Appends a row for the region and builds its subtree.
  void addChild(const tavri::ms::AbstractRegionPtr& region);
  /// The same for several regions, announced to the model as one block of rows.
  void addChildren(const std::vector<tavri::ms::AbstractRegionPtr>& regions);
  /// Removes the row and destroys its node.
  void removeChild(int row);

  tavri::ms::AbstractRegionPtr getRegion() const;
  StorageObjectModelItem& getRecord() { return record_; }
  const StorageObjectModelItem& getRecord() const { return record_; }

private:
  void initialise(const tavri::ms::AbstractRegionPtr& region, const AttributeList& attributes);
  /// Brings the child rows in line with the region's children, each updated in turn.
  void updateChildren();
  void emitDataChanged();
  void collectRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions, bool checked, bool recursive) const;
  /// The region's children in the graph; empty or vanished ones are left out.
  std::vector<tavri::ms::AbstractRegionPtr> liveChildRegions() const;

  QList<RegionTreeModelItem*> hiddenChildren_;
  bool filtered_ = false;
  int columnCount_ = 1;
  StorageObjectModelItem record_;
  RegionTreeModel* model_ = nullptr;
  AttributeList attributes_;
  bool constructing_ = false;
};
