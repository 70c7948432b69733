#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "Storage/RegionTree/RegionTreeModelParentItem.h"

class RegionTreeModelItem;

/// A named top-level node that holds region nodes; the model makes only "Attributes", whose
/// members are the attributes shown as regions. A group never hides a member.
class RegionTreeModelGroupItem : public RegionTreeModelParentItem {
public:
  using AttributeList = std::vector<std::shared_ptr<tavri::ms::AttributeRegion>>;

  RegionTreeModelGroupItem(const QString& name, int row, RegionTreeModel* model, const AttributeList& attributes);
  RegionTreeModelGroupItem(const RegionTreeModelGroupItem& other);
  ~RegionTreeModelGroupItem() override;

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

  /// Appends a member row for the region and builds its subtree.
  void addRegion(const tavri::ms::AbstractRegionPtr& region);
  /// Removes the first member showing the object (by id); nothing when there is none.
  void removeRegion(const tavri::ms::StorageObjectPtr& object);
  QString getName() const { return name_; }
  /// Columns below the group: "Name" and its attribute columns.
  int getColumnCount() const { return static_cast<int>(attributes_.size()) + 1; }

  /// Sorts regions by id and drops repeated ones (the same object reached twice).
  static void removeRepeatedRegions(std::vector<tavri::ms::AbstractRegionPtr>& regions);

private:
  AttributeList attributes_;
  RegionTreeModel* model_ = nullptr;
  QString name_;
};
