#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "Storage/RegionTree/RegionMetaTypes.h"  // regions in the interface

class RegionTableColumn;

/// The region report table: one row per region (never one twice), column 0 the region's
/// name, then the columns it owns; every row change reaches every column.
class RegionTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RegionTableModel(QObject* parent = nullptr);
  ~RegionTableModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  /// Takes the column over; null is ignored.
  void addColumn(RegionTableColumn* column);
  void addRegion(const tavri::ms::AbstractRegionPtr& region);
  void removeRegion(const tavri::ms::AbstractRegionPtr& region);
  /// All rows go; the columns stay.
  void clear();
  /// Deletes the column; column 0 ("Regions") stays.
  void removeColumn(int column);
  /// The row of the region with that id, or -1.
  int findRow(const tavri::ms::AbstractRegionPtr& region) const;
  const tavri::ms::AbstractRegionPtrList& getRegions() const { return regions_; }

 private:
  tavri::ms::AbstractRegionPtrList regions_;
  std::vector<RegionTableColumn*> columns_;
};
