#pragma once

#include <string>

class vtkChart;
class vtkOwnChartXY;
namespace tavri::ms {
class MetaInformation;
}

/// The visible x (bottom axis) and y (left axis) ranges of a chart, as the charts keep them in
/// bookmarks: "xMin", "xMax", "yMin", "yMax" in a group of their own, each with six
/// significant digits whatever the process locale.
struct ChartAxisRanges {
  static ChartAxisRanges of(vtkChart& chart);
  /// Writes the group below the record's current group and leaves it again.
  void write(tavri::ms::MetaInformation& info, const std::string& group) const;
  /// A missing or unreadable value reads 0, with a warning on the channel.
  static ChartAxisRanges read(tavri::ms::MetaInformation& info, const std::string& group, const std::string& channel);
  /// Sets both axes (within the chart's limits).
  void applyTo(vtkOwnChartXY& chart) const;

  double xMin_ = 0.0;
  double xMax_ = 0.0;
  double yMin_ = 0.0;
  double yMax_ = 0.0;
};
