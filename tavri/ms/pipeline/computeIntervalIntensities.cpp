#include "tavri/ms/pipeline/computeIntervalIntensities.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

namespace tavri::ms::pipeline {

std::vector<MassIndexRange> findIntervalRanges(const SpectraGroup& spectraGroup, const MzRange::Range& intervals) {
  std::vector<double> axis;
  spectraGroup.getGlobalMassAxis()->getPositions(axis);
  return findNonEmptyMassIndexRanges(axis, intervals);
}

boost::numeric::ublas::vector<double> computeIntervalIntensities(const boost::numeric::ublas::vector<double>& spectrum,
                                                                 const std::vector<MassIndexRange>& ranges,
                                                                 IntervalProcessingMode mode) {
  boost::numeric::ublas::vector<double> out(ranges.size());
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const auto [first, last] = ranges[k];
    double value = 0;
    if (last + 1 > first) {
      if (last >= spectrum.size()) {
        throw std::out_of_range("Bin range " + std::to_string(first) + " - " + std::to_string(last) +
                                " outside a spectrum of " + std::to_string(spectrum.size()) + " bins");
      }
      if (mode == IntervalProcessingMode::MAXIMUM) {
        value = spectrum[first];
        for (std::uint64_t bin = first + 1; bin <= last; ++bin) {
          if (std::abs(spectrum[bin]) > std::abs(value)) value = spectrum[bin];
        }
      } else {
        for (std::uint64_t bin = first; bin <= last; ++bin) value += spectrum[bin];
        value /= static_cast<double>(last - first + 1);
      }
    }
    out[k] = value;
  }
  return out;
}

}  // namespace tavri::ms::pipeline
