#pragma once

#include <cstdint>
#include <limits>

namespace tavri::ms::importer {

/// The m/z axes of a source folded into one: the widest range and the most data points.
/// The initial values are those of a scan that visited no axis.
struct MassAxesSummary {
  std::uint64_t maxDataPoints = 0;
  double highestMz = 0.0;
  double lowestMz = std::numeric_limits<double>::max();
};

}  // namespace tavri::ms::importer
