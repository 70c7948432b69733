/*
 * Shows the caller's vector of region records as a table and edits it in place, so the vector must
 * outlive the model. Reads go through data, edits through setData, which changes a record and then
 * announces the affected cells. The selection flag steers much of the rest: it decides the text
 * colour, whether Z and thickness accept edits, and the place in the sort.
 */
#include "Registration/RegistrationItemModel.h"

#include <QChar>
#include <QColor>
#include <QString>

#include <algorithm>
#include <cstddef>

#include "tavri/ms/Region.h"

namespace {

// The order matters: data right-aligns everything from kZColumn on, and resetEntries announces
// kZColumn to kThicknessColumn as one range; kColumns is the count.
enum RegistrationItemModelColumn { kCheckColumn, kRegionColumn, kZColumn, kThicknessColumn, kDateColumn, kColumns };

}  // namespace

RegistrationItemModel::RegistrationItemModel(std::vector<RegionRegistration>& records, QObject* parent)
    : QAbstractItemModel(parent), records_(records) {}

QModelIndex RegistrationItemModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= kColumns) return QModelIndex();
  return createIndex(row, column);
}

QModelIndex RegistrationItemModel::parent(const QModelIndex&) const {
  return QModelIndex();
}

int RegistrationItemModel::rowCount(const QModelIndex& parent) const {
  // Only the invisible root has rows, which keeps the table flat.
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int RegistrationItemModel::columnCount(const QModelIndex&) const {
  return kColumns;
}

QVariant RegistrationItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return QVariant();
  auto& record = records_[static_cast<std::size_t>(index.row())];
  // The pointer leads into the vector itself: after a sort it may show another section, and a
  // reallocation invalidates it.
  if (role == Qt::UserRole) return QVariant::fromValue(&record);
  if (role == Qt::ForegroundRole) return record.isSelected() ? QVariant() : QVariant(QColor(128, 128, 128, 255));
  const int column = index.column();
  if (role == Qt::TextAlignmentRole) {
    if (column >= kZColumn) return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
  }
  if (role == Qt::CheckStateRole) {
    if (column != kCheckColumn) return QVariant();
    return record.isSelected() ? Qt::Checked : Qt::Unchecked;
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
  switch (column) {
    case kRegionColumn:
      return record.getRegion() ? QString::fromStdString(record.getRegion()->getFullName()) : QString();
    case kZColumn:
      return record.getZ();
    case kThicknessColumn:
      return record.getThickness();
    case kDateColumn:
      return record.getRegion() ? QString::fromStdString(record.getRegion()->getMetaValue("Date")) : QString();
    default:
      return QVariant();
  }
}

bool RegistrationItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Stacking below takes records_[1] as the start candidate for row 0, so two records are
  // required.
  if (records_.size() < 2) return true;
  if (!index.isValid() || index.row() >= rowCount()) return false;
  const auto row = static_cast<std::size_t>(index.row());
  RegionRegistration& record = records_[row];
  if (role == Qt::CheckStateRole) {
    record.setSelected(value.toInt() == Qt::Checked);
    // Z 0 with thickness 1 marks a section as fresh; with other values, ticking keeps the
    // placement it has.
    if (record.isSelected() && record.getZ() == 0 && record.getThickness() == 1) {
      // A fresh section goes on top of the highest selected one; the first of equals wins.
      const RegionRegistration* candidate = &records_[row == 0 ? 1 : 0];
      for (std::size_t k = 0; k < records_.size(); ++k) {
        const RegionRegistration& other = records_[k];
        if (k == row || !other.isSelected()) continue;
        // An unselected start candidate gives way to the first selected row; after that only a
        // strictly greater Z replaces it.
        if (!candidate->isSelected() || other.getZ() > candidate->getZ()) candidate = &other;
      }
      // With the highest selected section at Z 10 and thickness 5, the ticked one gets Z 15 and
      // thickness 5. If no other is selected, Z 0 and thickness 1 remain.
      if (candidate->isSelected()) {
        record.setZ(candidate->getZ() + candidate->getThickness());
        record.setThickness(candidate->getThickness());
      }
    }
    // The whole row: unticked rows are drawn grey in every column.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumns - 1));
    return true;
  }
  if (index.column() == kZColumn) {
    record.setZ(value.toDouble());
  } else if (index.column() == kThicknessColumn) {
    record.setThickness(value.toDouble());
  } else {
    return QAbstractItemModel::setData(index, value, role);
  }
  // Editing Z doesn't move the row; the order changes only in sortIntoRegistrationOrder.
  Q_EMIT dataChanged(index, index);
  return true;
}

QVariant RegistrationItemModel::headerData(int section, Qt::Orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  switch (section) {
    case kRegionColumn:
      return tr("Region");
    case kZColumn:
      return tr("Z [%0m]").arg(QChar(0x00B5));
    case kThicknessColumn:
      return tr("Thickness [%0m]").arg(QChar(0x00B5));
    case kDateColumn:
      return tr("Date");
    default:
      return QVariant();
  }
}

Qt::ItemFlags RegistrationItemModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = QAbstractItemModel::flags(index);
  if (!index.isValid() || index.row() >= rowCount()) return result;
  if (index.column() == kCheckColumn) result |= Qt::ItemIsUserCheckable;
  const bool numeric = index.column() == kZColumn || index.column() == kThicknessColumn;
  if (numeric && records_[static_cast<std::size_t>(index.row())].isSelected()) result |= Qt::ItemIsEditable;
  return result;
}

void RegistrationItemModel::sortIntoRegistrationOrder() {
  // A full reset, because rows change places and indexes held by views no longer match. Sorting
  // moves records instead of copying them, so no region is written on the way.
  beginResetModel();
  std::sort(records_.begin(), records_.end());
  endResetModel();
}

void RegistrationItemModel::resetEntries() {
  for (RegionRegistration& record : records_) {
    record.setZ(0);
    record.setThickness(1);
  }
  // With no records, rowCount() - 1 would be -1 and name no cell.
  if (!records_.empty()) Q_EMIT dataChanged(index(0, kZColumn), index(rowCount() - 1, kThicknessColumn));
}
