#pragma once

#include <cstdint>

#include "tavri/ms/algorithms/MassAxisType.h"

namespace tavri::ms::importer {

struct MassAxesSummary;

/// The m/z axis of a source or of one of its spectra.
struct SourceMassAxis {
  /// LINEAR, bounds 0 and 0, no data points.
  SourceMassAxis() = default;
  /// The type is not meaningful in this form.
  SourceMassAxis(double minMz, double maxMz, std::uint64_t dataPoints);
  /// The bounds and the largest number of points of a scan; the type is not meaningful.
  explicit SourceMassAxis(const MassAxesSummary& summary);

  double minMz = 0.0;
  double maxMz = 0.0;
  /// A MassAxisType value.
  int type = algorithms::LINEAR;
  std::uint64_t dataPoints = 0;
};

}  // namespace tavri::ms::importer
