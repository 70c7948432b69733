#pragma once

#include <vector>

#include "ReportTable/MzReportTable/MzTableColumn.h"

/// The centroid (mode 0) or half width (mode 1) of every row interval.
class IntervalTableColumn : public MzTableColumn {
 public:
  IntervalTableColumn(QString header, QString objectName, int precision, char format, int mode);

  void setIntervals(const tavri::ms::MzRange::Range& intervals) override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<double> values_;
  int mode_;
};
