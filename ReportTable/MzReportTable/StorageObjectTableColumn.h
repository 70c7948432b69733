#pragma once

#include <vector>

#include "ReportTable/MzReportTable/MzTableColumn.h"

/// A result's values over its mass axis, summarised per row interval. The content type picks
/// the quantity:
/// 0 minimum, 1 m/z at the minimum, 2 maximum, 3 m/z at the maximum, 4 area under the curve,
/// 5 value at the centroid, 6 significance rating of the smallest p-value (with stars),
/// 7 the p-value ("Ambigous Data" when the interval holds different ones), 8 discriminative
/// power |value - 0.5| at the centroid, 9 the extra value at the maximum.
/// An interval without a bin shows "No Data" in every type; so do the centroid types when no
/// bin lies at or above the interval's centre.
class StorageObjectTableColumn : public MzTableColumn {
 public:
  StorageObjectTableColumn(QString header, QString objectName, int precision, char format, std::vector<double> mzAxis,
                           std::vector<double> values, const tavri::ms::MzRange::Range& intervals, int contentType,
                           std::vector<double> extraValues = {});

  /// Finds the bins of every interval; the axis ascends.
  void setIntervals(const tavri::ms::MzRange::Range& intervals) override;
  QVariant data(const QModelIndex& index, int role) const override;
  int getContentType() const { return contentType_; }

 private:
  QVariant displayValue(std::size_t row) const;
  QVariant area(std::size_t row) const;
  QVariant stars(std::size_t row) const;
  /// How many filled stars a p-value earns.
  static int starCount(double p);

  std::vector<double> mzAxis_;
  std::vector<double> values_;
  std::vector<double> extraValues_;
  std::vector<int> maxIndex_;
  std::vector<int> minIndex_;
  std::vector<int> firstIndex_;
  std::vector<int> lastIndex_;
  std::vector<int> centroidIndex_;
  int contentType_;
};
