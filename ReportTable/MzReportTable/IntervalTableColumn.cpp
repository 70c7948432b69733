/*
 * Computes one number per interval when the intervals are set, so that data() only looks up the
 * row. Display and sorting get the same unrounded double, and other roles go to formatData.
 */
#include "ReportTable/MzReportTable/IntervalTableColumn.h"

#include <utility>

#include "ReportTable/MzReportTable/MzReportTableRole.h"

IntervalTableColumn::IntervalTableColumn(QString header, QString objectName, int precision, char format, int mode)
    : MzTableColumn(std::move(header), std::move(objectName), precision, format), mode_(mode) {}

void IntervalTableColumn::setIntervals(const tavri::ms::MzRange::Range& intervals) {
  values_.clear();
  values_.reserve(intervals.size());
  for (const auto& interval : intervals) {
    // For 500.0 to 500.5 the centroid is 500.25 and the half width 0.25.
    values_.push_back(mode_ == 0 ? (interval.lower() + interval.upper()) / 2
                                 : (interval.upper() - interval.lower()) / 2);
  }
}

QVariant IntervalTableColumn::data(const QModelIndex& index, int role) const {
  if (role == Qt::DisplayRole || role == SortRole) {
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= values_.size()) return {};
    return QVariant(values_[static_cast<std::size_t>(index.row())]);
  }
  return formatData(role);
}
