#pragma once

#include <QAbstractTableModel>
#include <boost/numeric/interval.hpp>  // intervals held by value
#include <memory>
#include <vector>

#include "tavri/ms/MzRange.h"   // the row intervals
#include "tavri/ms/Quantity.h"  // the interval width in the interface

class IntervalTableColumn;
class MzTableColumn;
class StorageObjectTableColumn;

/// The rows (the normalised intervals of an m/z-interval object) and the columns of the m/z
/// report table. The first two columns are the intervals' centroid and half width; result
/// columns follow and are re-evaluated whenever the rows change.
class StorageObjectTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit StorageObjectTableModel(QObject* parent = nullptr);
  ~StorageObjectTableModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  /// The object's intervals (none for a null object), normalised to the width, become the rows;
  /// the interval columns are made on the first call; every column is re-evaluated.
  void setMzRange(const std::shared_ptr<tavri::ms::MzRange>& mzRange, const tavri::ms::Quantity& intervalWidth,
                  int precision);
  /// Takes ownership; a null column is ignored.
  void addColumn(StorageObjectTableColumn* column);
  /// Columns 0 and 1 are refused with a message box; false then.
  bool removeColumn(int column, const QModelIndex& parent = QModelIndex());
  tavri::ms::MzRange::Range getIntervals() const { return intervals_; }
  /// A cell shows "No Data" or "Ambigous Data".
  bool hasIncompatibleCells() const;

 private:
  tavri::ms::MzRange::Range intervals_;
  std::vector<std::unique_ptr<MzTableColumn>> columns_;
  IntervalTableColumn* centroidColumn_ = nullptr;
  IntervalTableColumn* halfWidthColumn_ = nullptr;
};
