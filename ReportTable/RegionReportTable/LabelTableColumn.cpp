/*
 * Counts, for each region, the spots whose label equals one class value, and shows the count with
 * its share of the region's spots. The counting happens once, when a region is added, so data only
 * formats stored numbers. counts_ and totals_ run in step with the table's rows, and every change
 * touches both.
 */
#include "ReportTable/RegionReportTable/LabelTableColumn.h"

#include <string>
#include <utility>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/SpotList.h"

LabelTableColumn::LabelTableColumn(const tavri::ms::AbstractRegionPtrList& regions,
                                   std::shared_ptr<tavri::ms::Labels> labels, std::uint64_t value, QObject* parent)
    : RegionTableColumn(parent), labels_(std::move(labels)), value_(value) {
  for (const auto& region : regions) addRegion(region);
  // Class 3, for example, looks for the meta value NameOfClass3 and falls back to the text Class
  // 3.
  const std::string key = "NameOfClass" + std::to_string(value_);
  if (value_ == tavri::ms::Labels::kNoLabel) {
    name_ = "unused spectra";
  } else if (labels_->hasMetaValue(key)) {
    name_ = QString::fromStdString(labels_->getMetaValue(key));
  } else {
    name_ = QString("Class %1").arg(value_);
  }
}

void LabelTableColumn::addRegion(tavri::ms::AbstractRegionPtr region) {
  const auto spots = region->getSpots();
  std::uint64_t count = 0;
  for (std::size_t k = 0; k < spots.size(); ++k) {
    if (labels_->getLabel(spots[k]) == value_) ++count;
  }
  totals_.push_back(spots.size());
  counts_.push_back(count);
}

void LabelTableColumn::removeRow(int row) {
  // An index outside the rows is ignored.
  if (row < 0 || static_cast<std::size_t>(row) >= counts_.size()) return;
  counts_.erase(counts_.begin() + row);
  totals_.erase(totals_.begin() + row);
}

void LabelTableColumn::clear() {
  counts_.clear();
  totals_.clear();
}

QVariant LabelTableColumn::data(int row, int role) const {
  if (row < 0 || static_cast<std::size_t>(row) >= counts_.size()) return {};
  const auto r = static_cast<std::size_t>(row);
  if (role == Qt::DisplayRole) {
    // A region without spots has no share rather than a division by zero.
    const double share =
        totals_[r] == 0 ? 0.0 : 100.0 / static_cast<double>(totals_[r]) * static_cast<double>(counts_[r]);
    // 5 of 20 spots read as 5 (25.00%).
    return QString("%1 (%2%)").arg(counts_[r]).arg(share, 0, 'f', 2);
  }
  // The bare count, free of the text form, for callers that need a number.
  if (role == Qt::UserRole) return QVariant::fromValue<qulonglong>(counts_[r]);
  return {};
}

QVariant LabelTableColumn::headerData(int role) const {
  if (role != Qt::DisplayRole) return {};
  return QString::fromStdString(labels_->getName().toString()) + ": " + name_;
}
