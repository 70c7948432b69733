#pragma once

#include <boost/numeric/interval.hpp>  // for the m/z intervals of MzRange::Range

#include <cstdint>

#include "tavri/ms/MzRange.h"

namespace tavri::bench {

/// The mass axis of the benchmarks' projects: m/z 500 + 0.25 b at bin b.
inline double benchMassAxis(std::uint64_t bin) { return 500.0 + 0.25 * static_cast<double>(bin); }

/// `count` intervals `width` Da wide, centred evenly over the bins of that axis.
inline ms::MzRange::Range benchSpreadIntervals(std::uint64_t count, std::uint64_t bins, double width) {
  ms::MzRange::Range intervals;
  for (std::uint64_t i = 0; i < count; ++i) {
    const double centre = benchMassAxis((2 * i + 1) * bins / (2 * count));
    intervals.emplace_back(centre - width / 2.0, centre + width / 2.0);
  }
  return intervals;
}

}  // namespace tavri::bench
