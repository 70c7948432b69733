/*
 * Keeps one text per table row for a single region attribute. The constructor runs each region
 * already shown through addRegion, and later calls append or remove entries in step with the
 * model's rows, so values_[row] belongs to the region in that row. attribute_ must not be null, as
 * addRegion and headerData dereference it.
 */
#include "ReportTable/RegionReportTable/RegionPropertyTableColumn.h"

#include <utility>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"

RegionPropertyTableColumn::RegionPropertyTableColumn(const tavri::ms::AbstractRegionPtrList& regions,
                                                     std::shared_ptr<tavri::ms::AttributeRegion> attribute,
                                                     QObject* parent)
    : RegionTableColumn(parent), attribute_(std::move(attribute)) {
  for (const auto& region : regions) addRegion(region);
}

void RegionPropertyTableColumn::addRegion(tavri::ms::AbstractRegionPtr region) {
  QString text;
  const auto plain = std::dynamic_pointer_cast<tavri::ms::Region>(region);
  if (plain) {
    const auto value = attribute_->getValueOfRegion(*plain, false);
    if (value) text = QString::fromStdString(value->getName().toString());
  }
  // Appended even when empty: a region that is not a plain Region, or has no value, still needs
  // its entry, or later rows would shift up by one.
  values_.append(text);
}

void RegionPropertyTableColumn::removeRow(int row) {
  if (row >= 0 && row < values_.size()) values_.removeAt(row);
}

void RegionPropertyTableColumn::clear() { values_.clear(); }

QVariant RegionPropertyTableColumn::data(int row, int role) const {
  if (role != Qt::DisplayRole || row < 0 || row >= values_.size()) return {};
  return values_[row];
}

QVariant RegionPropertyTableColumn::headerData(int role) const {
  if (role != Qt::DisplayRole) return {};
  return QString::fromStdString(attribute_->getName().toString());
}
