/*
 * Serves a flat table whose rows are intervals and whose columns each compute their own cells.
 * data passes a request on to the column object, while this class keeps the row and column counts
 * and tells views of changes. setMzRange must come before the first addColumn: the two interval
 * columns are made only while the table has no columns, and removeColumn relies on them being
 * columns 0 and 1. New rows are handed to every column within one model reset.
 */
#include "ReportTable/MzReportTable/StorageObjectTableModel.h"

#include <QMessageBox>
#include <utility>

#include "Common/prompts/Prompts.h"
#include "ReportTable/MzReportTable/IntervalTableColumn.h"
#include "ReportTable/MzReportTable/StorageObjectTableColumn.h"
#include "tavri/ms/MzIntervals.h"

StorageObjectTableModel::StorageObjectTableModel(QObject* parent) : QAbstractTableModel(parent) {}

StorageObjectTableModel::~StorageObjectTableModel() = default;

int StorageObjectTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(intervals_.size());
}

int StorageObjectTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant StorageObjectTableModel::data(const QModelIndex& index, int role) const {
  // The row is not checked here; that is left to the column.
  if (!index.isValid() || index.parent().isValid() || index.column() >= columnCount()) return {};
  return columns_[static_cast<std::size_t>(index.column())]->data(index, role);
}

QVariant StorageObjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section < 0 || orientation == Qt::Vertical) return {};
  // Answered before the upper bound is checked, so it holds for any horizontal section from 0 up.
  if (role == Qt::TextAlignmentRole) return QVariant(static_cast<int>(Qt::AlignLeft));
  if (section >= columnCount()) return {};
  const auto& column = *columns_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) {
    if (column.getObjectName().isEmpty()) return column.getHeader();
    return column.getHeader() + " - " + column.getObjectName();
  }
  if (role == Qt::ToolTipRole) return column.getObjectName();
  return {};
}

Qt::ItemFlags StorageObjectTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void StorageObjectTableModel::setMzRange(const std::shared_ptr<tavri::ms::MzRange>& mzRange,
                                         const tavri::ms::Quantity& intervalWidth, int precision) {
  // Normalised before the reset, so a refused list leaves the table as it was.
  tavri::ms::MzRange::Range intervals = mzRange ? mzRange->getIntervals() : tavri::ms::MzRange::Range();
  tavri::ms::normalizeIntervals(intervals, intervalWidth, true);
  beginResetModel();
  intervals_ = std::move(intervals);
  if (columns_.empty()) {
    auto centroid = std::make_unique<IntervalTableColumn>(tr("Centroid [m/z]"), QString(), precision, 'f', 0);
    auto halfWidth = std::make_unique<IntervalTableColumn>(QString::fromUtf8("± [Da]"), QString(), precision, 'f', 1);
    centroidColumn_ = centroid.get();
    halfWidthColumn_ = halfWidth.get();
    columns_.push_back(std::move(centroid));
    columns_.push_back(std::move(halfWidth));
  }
  // Has to finish before endResetModel, after which views ask for cells of the new rows.
  for (auto& column : columns_) column->setIntervals(intervals_);
  endResetModel();
}

void StorageObjectTableModel::addColumn(StorageObjectTableColumn* column) {
  if (!column) return;
  const int n = columnCount();
  beginInsertColumns(QModelIndex(), n, n);
  // The column is not evaluated here, so it must have been built with the current intervals, which
  // getIntervals supplies.
  columns_.emplace_back(column);
  endInsertColumns();
}

bool StorageObjectTableModel::removeColumn(int column, const QModelIndex& parent) {
  if (column == 0 || column == 1) {
    prompts().information(nullptr, "Error",
                             "The column containing the intervals of the m/z intervals can not be deleted.",
                             QMessageBox::Ok);
    return false;
  }
  if (column < 0 || column >= columnCount()) return false;
  beginRemoveColumns(parent, column, column);
  // Destroys the column, and those to its right move down by one index.
  columns_.erase(columns_.begin() + column);
  endRemoveColumns();
  return true;
}

bool StorageObjectTableModel::hasIncompatibleCells() const {
  const int rows = rowCount();
  const int columns = columnCount();
  // Stops at the first marked cell; without one, every cell is evaluated, and
  // StorageObjectTableColumn computes its values anew on each request.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Only texts can be one of the two marks; numbers are not turned into text for this.
      const QVariant value = data(index(r, c), Qt::DisplayRole);
      if (value.type() != QVariant::String) continue;
      const QString text = value.toString();
      if (text == "No Data" || text == "Ambigous Data") return true;
    }
  }
  return false;
}
