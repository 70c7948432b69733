/*
 * Reduces a spectrum to one number per bin range. The ranges are derived from the mass axis first
 * and then applied to spectra; the public overloads differ only in how a bin is read and where the
 * results go, and all end in one shared template.
 */
#include "tavri/ms/pipeline/computeIntervalIntensities.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

namespace tavri::ms::pipeline {

// Intervals wholly outside the axis yield no range, so value k of a later reduction belongs to
// range k, not necessarily to interval k.
std::vector<MassIndexRange> findIntervalRanges(const SpectraGroup& spectraGroup, const MzRange::Range& intervals) {
  std::vector<double> axis;
  spectraGroup.getGlobalMassAxis()->getPositions(axis);
  return findNonEmptyMassIndexRanges(axis, intervals);
}

namespace {

// `value(bin)` gives a bin's value; both spectrum forms share the reduction so they agree exactly.
template <typename Value>
void computeIntervalIntensitiesOf(const Value& value, std::size_t size, const std::vector<MassIndexRange>& ranges,
                                  IntervalProcessingMode mode, double* out) {
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const auto [first, last] = ranges[k];
    double result = 0;
    // An empty range such as first 5, last 4 fails this test and keeps the 0. Adding 1 to last,
    // not subtracting from first, also handles first 0, where an unsigned last of -1 wraps round
    // and returns to 0.
    if (last + 1 > first) {
      // Checking last is enough, since first is not above it here. Empty ranges never get this
      // far, so they do not throw wherever they lie.
      if (last >= size) {
        throw std::out_of_range("Bin range " + std::to_string(first) + " - " + std::to_string(last) +
                                " outside a spectrum of " + std::to_string(size) + " bins");
      }
      if (mode == IntervalProcessingMode::MAXIMUM) {
        result = value(first);
        for (std::uint64_t bin = first + 1; bin <= last; ++bin) {
          const double candidate = value(bin);
          // Compares magnitudes but keeps the sign: 2, -5, 5 gives -5, as the strict comparison
          // leaves the first of equals. A NaN in the first bin stays, while a later one is passed
          // over.
          if (std::abs(candidate) > std::abs(result)) result = candidate;
        }
      } else {
        for (std::uint64_t bin = first; bin <= last; ++bin) result += value(bin);
        // Both ends are included, so bins 2 to 4 are divided by 3.
        result /= static_cast<double>(last - first + 1);
      }
    }
    out[k] = result;
  }
}

}  // namespace

boost::numeric::ublas::vector<double> computeIntervalIntensities(const boost::numeric::ublas::vector<double>& spectrum,
                                                                 const std::vector<MassIndexRange>& ranges,
                                                                 IntervalProcessingMode mode) {
  boost::numeric::ublas::vector<double> out(ranges.size());
  computeIntervalIntensitiesOf([&](std::uint64_t bin) { return spectrum[bin]; }, spectrum.size(), ranges, mode,
                               out.data().begin());
  return out;
}

void computeIntervalIntensities(const float* spectrum, std::size_t size, double scale,
                                const std::vector<MassIndexRange>& ranges, IntervalProcessingMode mode,
                                boost::numeric::ublas::vector<double>& out) {
  // The old contents need not be preserved, because every element is overwritten.
  out.resize(ranges.size(), false);
  computeIntervalIntensities(spectrum, size, scale, ranges, mode, out.data().begin());
}

void computeIntervalIntensities(const float* spectrum, std::size_t size, double scale,
                                const std::vector<MassIndexRange>& ranges, IntervalProcessingMode mode, double* out) {
  // Scales each bin as it is read, so no scaled copy of the spectrum is needed.
  computeIntervalIntensitiesOf([&](std::uint64_t bin) { return static_cast<double>(spectrum[bin]) * scale; }, size,
                               ranges, mode, out);
}

}  // namespace tavri::ms::pipeline
