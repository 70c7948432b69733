#pragma once

#include <Qt>

/// The m/z report table's own item roles: the sort value, and the precision and format
/// character (its code) that the cell's number is shown with.
enum MzReportTableRole : int {
  SortRole = Qt::UserRole,
  PrecisionRole = Qt::UserRole + 1,
  FormatRole = Qt::UserRole + 2,
};
