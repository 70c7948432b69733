/*
 * Keeps a table of fixed size in one flat vector and serves it to Qt views by role. Rows and
 * columns are set at construction, and both the setters and data check their indices against them
 * before touching a cell. Cells have to be filled before a view or proxy reads the model, because
 * writing one announces no change.
 */
#include "src/ViewManager/Views/MzCorrelationPlot/CorrelationTableModel.h"

#include <QBrush>

CorrelationTableModel::CorrelationTableModel(std::size_t rows, std::size_t columns, QObject* parent)
    : QAbstractItemModel(parent), rows_(rows), columns_(columns), cells_(rows * columns) {}

CorrelationTableModel::Cell* CorrelationTableModel::cellAt(std::size_t row, std::size_t column) {
  // Null tells the setters to ignore the call. Cells lie row by row: in a table with 4 columns,
  // row 2, column 1 is element 9.
  if (row >= rows_ || column >= columns_) return nullptr;
  return &cells_[row * columns_ + column];
}

void CorrelationTableModel::setCell(std::size_t row, std::size_t column, const QString& text, const QColor& color) {
  Cell* cell = cellAt(row, column);
  if (!cell) return;
  cell->text = text;
  cell->color = color;
}

void CorrelationTableModel::setSortKey(std::size_t row, std::size_t column, const QString& key) {
  Cell* cell = cellAt(row, column);
  if (cell) cell->sortKey = key;
}

void CorrelationTableModel::setHeaders(const QStringList& horizontal, const QStringList& vertical) {
  horizontalHeaders_ = horizontal;
  verticalHeaders_ = vertical;
  // An empty table has no last section; without the test the range would run from 0 to -1.
  if (columns_ > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns_) - 1);
  if (rows_ > 0) Q_EMIT headerDataChanged(Qt::Vertical, 0, static_cast<int>(rows_) - 1);
}

QVariant CorrelationTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.column() < 0) return QVariant();
  const auto row = static_cast<std::size_t>(index.row());
  const auto column = static_cast<std::size_t>(index.column());
  if (row >= rows_ || column >= columns_) return QVariant();
  const Cell& cell = cells_[row * columns_ + column];
  switch (role) {
    case Qt::DisplayRole: return cell.text;
    case Qt::BackgroundRole: return cell.color.isValid() ? QVariant(QBrush(cell.color)) : QVariant();
    case Qt::UserRole: return cell.sortKey;
    default: return QVariant();
  }
}

QVariant CorrelationTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  const QStringList& labels = orientation == Qt::Horizontal ? horizontalHeaders_ : verticalHeaders_;
  // Labels may be fewer than the sections, for example before setHeaders was called; a section
  // without one gets no text.
  if (section < 0 || section >= labels.size()) return QVariant();
  return labels[section];
}

QModelIndex CorrelationTableModel::index(int row, int column, const QModelIndex&) const {
  return createIndex(row, column);
}

QModelIndex CorrelationTableModel::parent(const QModelIndex&) const {
  return QModelIndex();
}

int CorrelationTableModel::rowCount(const QModelIndex&) const {
  return static_cast<int>(rows_);
}

int CorrelationTableModel::columnCount(const QModelIndex&) const {
  return static_cast<int>(columns_);
}
