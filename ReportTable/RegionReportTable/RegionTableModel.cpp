/*
 * Joins region names and pluggable value columns into one table model. regions_ fixes the row
 * order and every column keeps its own values in that same order, so each row change is made to
 * regions_ and to all columns between the matching begin and end calls; views then never see a row
 * that a column lacks. Table column c is columns_[c - 1], because column 0 is the region name.
 */
#include "ReportTable/RegionReportTable/RegionTableModel.h"

#include <QString>

#include "ReportTable/RegionReportTable/RegionTableColumn.h"
#include "tavri/ms/AbstractRegion.h"

RegionTableModel::RegionTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The columns are QObject children since addColumn, so they are deleted with the model.
RegionTableModel::~RegionTableModel() = default;

int RegionTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(regions_.size());
}

int RegionTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size()) + 1;
}

QVariant RegionTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  if (index.column() == 0) {
    // The name serves as the sort value too, under Qt::UserRole.
    if (role != Qt::DisplayRole && role != Qt::UserRole) return {};
    return QString::fromStdString(regions_[static_cast<std::size_t>(index.row())]->getName().toString());
  }
  return columns_[static_cast<std::size_t>(index.column() - 1)]->data(index.row(), role);
}

QVariant RegionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The proxy and the views ask for vertical headers too; this table has none.
  if (orientation == Qt::Vertical) return {};
  if (section == 0 && role == Qt::DisplayRole) return QString("Regions");
  // Answered here for every section, so the columns are not asked about alignment.
  if (role == Qt::TextAlignmentRole) return QVariant(static_cast<int>(Qt::AlignLeft));
  if (section > 0 && section < columnCount()) return columns_[static_cast<std::size_t>(section - 1)]->headerData(role);
  return {};
}

void RegionTableModel::addColumn(RegionTableColumn* column) {
  if (!column) return;
  const int position = columnCount();
  beginInsertColumns(QModelIndex(), position, position);
  // Takes ownership. The column must already hold a value for each present row, as only later rows
  // are passed to it.
  column->setParent(this);
  columns_.push_back(column);
  endInsertColumns();
}

void RegionTableModel::addRegion(const tavri::ms::AbstractRegionPtr& region) {
  if (!region || findRow(region) != -1) return;
  const int position = rowCount();
  beginInsertRows(QModelIndex(), position, position);
  regions_.push_back(region);
  for (auto* column : columns_) column->addRegion(region);
  endInsertRows();
}

void RegionTableModel::removeRegion(const tavri::ms::AbstractRegionPtr& region) {
  const int row = findRow(region);
  if (row == -1) return;
  beginRemoveRows(QModelIndex(), row, row);
  regions_.erase(regions_.begin() + row);
  for (auto* column : columns_) column->removeRow(row);
  endRemoveRows();
}

void RegionTableModel::clear() {
  beginResetModel();
  regions_.clear();
  for (auto* column : columns_) column->clear();
  endResetModel();
}

void RegionTableModel::removeColumn(int column) {
  if (column <= 0 || column >= columnCount()) return;
  beginRemoveColumns(QModelIndex(), column, column);
  RegionTableColumn* removed = columns_[static_cast<std::size_t>(column - 1)];
  columns_.erase(columns_.begin() + (column - 1));
  endRemoveColumns();
  // Deleted only after the column has left columns_ and the views have been told, so the model no
  // longer asks it for data.
  delete removed;
}

int RegionTableModel::findRow(const tavri::ms::AbstractRegionPtr& region) const {
  if (!region) return -1;
  for (std::size_t row = 0; row < regions_.size(); ++row) {
    // Compared by id, so another object for the same region finds the same row.
    if (regions_[row]->getId() == region->getId()) return static_cast<int>(row);
  }
  return -1;
}
