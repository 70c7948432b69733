#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstddef>
#include <vector>

#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"

namespace tavri::ms {
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// The bin ranges of the intervals on the group's mass axis, leaving out those wholly outside it.
std::vector<MassIndexRange> findIntervalRanges(const SpectraGroup& spectraGroup, const MzRange::Range& intervals);

/// One value per bin range, in range order: mode MAXIMUM the element of largest magnitude (the
/// first on ties, negative when that element is), any other mode the mean. An empty range
/// (last = first - 1) gives 0. Ranges must lie inside the spectrum.
boost::numeric::ublas::vector<double> computeIntervalIntensities(const boost::numeric::ublas::vector<double>& spectrum,
                                                                 const std::vector<MassIndexRange>& ranges,
                                                                 IntervalProcessingMode mode);
/// The same of a raw spectrum of `size` bins whose values are each multiplied by `scale` first,
/// into `out` (resized, its storage reused from spectrum to spectrum).
void computeIntervalIntensities(const float* spectrum, std::size_t size, double scale,
                                const std::vector<MassIndexRange>& ranges, IntervalProcessingMode mode,
                                boost::numeric::ublas::vector<double>& out);
/// The same into `out`, which has room for one value per range.
void computeIntervalIntensities(const float* spectrum, std::size_t size, double scale,
                                const std::vector<MassIndexRange>& ranges, IntervalProcessingMode mode, double* out);

}  // namespace tavri::ms::pipeline
