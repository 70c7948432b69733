/*
 * Builds an item's text on request from its name, count and distance, so that setters need not
 * keep a stored string in step.
 */
#include "src/ModelControl/DendrogramItem.h"

DendrogramItem::DendrogramItem() : QTreeWidgetItem(0) {}

DendrogramItem::DendrogramItem(QTreeWidgetItem* parent) : QTreeWidgetItem(parent, 0) {}

DendrogramItem::DendrogramItem(QTreeWidget* parent) : QTreeWidgetItem(parent, 0) {}

DendrogramItem::~DendrogramItem() = default;

QVariant DendrogramItem::data(int column, int role) const {
  if (role == Qt::EditRole) return name_;
  if (role == Qt::DisplayRole) {
    // A name wins over the distance: "A" with 12 spectra reads "A (Spectra: 12)".
    if (!name_.isEmpty()) return QString("%0 (Spectra: %1)").arg(name_).arg(count_);
    if (distance_ < 0 || childCount() == 0) return QString("%0").arg(count_);
    return QString("Spectra: %0, Distance: %1").arg(count_).arg(distance_);
  }
  return QTreeWidgetItem::data(column, role);
}

void DendrogramItem::setData(int column, int role, const QVariant& value) {
  if (role == Qt::EditRole) name_ = value.toString();
  QTreeWidgetItem::setData(column, role, value);
}

void DendrogramItem::setCount(int count) {
  count_ = count;
  // Outside a tree only the count is stored, and later insertion does not revisit the hiding.
  if (treeWidget() != nullptr) setHidden(count == 0);
}
