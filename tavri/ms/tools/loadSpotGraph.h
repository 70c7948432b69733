#pragma once

#include <memory>

#include "tavri/math/filtering/SpotGraph.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"

namespace tavri {
class Callback;
}  // namespace tavri

namespace tavri::ms {
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Reads the spectra of the spots, in list order, reduced to one intensity per m/z interval
/// (single-precision samples, see computeIntervalIntensities) and divided by the spot's
/// normalisation factor (1 without a normalization), with the spot's world position from the
/// project's registration; then, unless the strength is NONE, smooths the intensities over
/// neighbouring spots (pipeline::smoothSpots). Spectra are read in blocks of at most 16 consecutive
/// spots (findSpotBlocks), one storage request each, and reduced at once, on up to four threads
/// (the values are the same for any count): memory grows with spots × intervals and one block
/// per thread, not with the spots' bins.
///
/// Reports steps 0 to 8 of 8 ("Collecting information", "Loading spectra", then the smoothing's)
/// and finished. Errors go through the callback and leave a graph that must not be used: "Empty
/// MzRange" when no interval meets the mass axis, "No data for some of the intervals" when one
/// lies wholly outside it (n empty entries each), "The project has no registration" (an empty
/// graph). A true answer of progress stops the work and returns the graph as far as it got,
/// without finished; callers test hasError and isCancelled.
math::filtering::SpotGraph loadSpotGraph(const std::shared_ptr<SpectraGroup>& spectraGroup,
                                         const std::shared_ptr<Normalization>& normalization, const SpotList& spots,
                                         const MzRange::Range& intervals, pipeline::IntervalProcessingMode mode,
                                         pipeline::SmoothingStrength strength, Callback& callback);

}  // namespace tavri::ms::tools
