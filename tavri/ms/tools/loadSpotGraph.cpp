#include "tavri/ms/tools/loadSpotGraph.h"

#include <algorithm>
#include <boost/numeric/interval.hpp>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/computeIntervalIntensities.h"
#include "tavri/ms/pipeline/smoothSpots.h"
#include "tavri/ms/tools/SpotBlock.h"

namespace tavri::ms::tools {

namespace {

constexpr std::uint64_t kLoadSpotGraphLastStep = 8;
constexpr std::size_t kLoadSpotGraphBlockSpots = 16;

// The interval intensities of one spectrum of single-precision samples: the sample of largest
// magnitude (the first on ties) or the single-precision mean; 0 for an empty range.
boost::numeric::ublas::vector<double> loadSpotGraphIntervalIntensities(const float* spectrum,
                                                                       const std::vector<MassIndexRange>& ranges,
                                                                       pipeline::IntervalProcessingMode mode,
                                                                       double divisor) {
  boost::numeric::ublas::vector<double> out(ranges.size());
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const auto [first, last] = ranges[k];
    float value = 0.0F;
    if (last + 1 > first) {
      if (mode == pipeline::IntervalProcessingMode::MAXIMUM) {
        value = spectrum[first];
        for (std::uint64_t bin = first + 1; bin <= last; ++bin) {
          if (std::abs(spectrum[bin]) > std::abs(value)) value = spectrum[bin];
        }
      } else {
        for (std::uint64_t bin = first; bin <= last; ++bin) value += spectrum[bin];
        value /= static_cast<float>(last - first + 1);
      }
    }
    out[k] = static_cast<double>(value) / divisor;
  }
  return out;
}

}  // namespace

math::filtering::SpotGraph loadSpotGraph(const std::shared_ptr<SpectraGroup>& spectraGroup,
                                         const std::shared_ptr<Normalization>& normalization, const SpotList& spots,
                                         const MzRange::Range& intervals, pipeline::IntervalProcessingMode mode,
                                         pipeline::SmoothingStrength strength, Callback& callback) {
  callback.status(0, kLoadSpotGraphLastStep, "Collecting information");
  callback.status(1, kLoadSpotGraphLastStep, "Loading spectra");
  const std::size_t n = spots.size();
  math::filtering::SpotGraph graph;
  graph.values.resize(n);
  graph.positions.resize(n);
  graph.neighbours.resize(n);

  const std::vector<MassIndexRange> ranges = pipeline::findIntervalRanges(*spectraGroup, intervals);
  if (ranges.empty()) {
    callback.error("Empty MzRange");
    return graph;
  }
  if (ranges.size() < intervals.size()) {
    callback.error("No data for some of the intervals");
    return graph;
  }

  std::vector<double> factors;
  if (normalization) factors = normalization->getValues();
  const auto storage = spectraGroup->getStorage();
  const auto registration = storage ? storage->getRegistration() : nullptr;
  if (!registration) {
    callback.error("The project has no registration");
    return {};
  }

  const std::size_t progressInterval = static_cast<std::size_t>(std::min(static_cast<double>(n) / 100.0, 100.0)) + 1;
  ColumnMajorIntensityBlock block;
  for (const SpotBlock& spotBlock : findSpotBlocks(spots, kLoadSpotGraphBlockSpots)) {
    spectraGroup->getSpectra(block, spotBlock.firstSpot, spotBlock.firstSpot + spotBlock.count - 1);
    const float* spectrum = &block.data()[0];
    for (std::size_t k = 0; k < spotBlock.count; ++k, spectrum += block.size1()) {
      const std::size_t h = spotBlock.position + k;
      const std::uint64_t spot = spots[h];
      double factor = 1.0;
      if (normalization) {
        if (spot >= factors.size()) {
          throw InvalidParameterException("Normalization " + normalization->getName().toString() +
                                          " has no factor for spot " + std::to_string(spot));
        }
        factor = factors[spot];
      }
      graph.values[h] = loadSpotGraphIntervalIntensities(spectrum, ranges, mode, factor);
      const auto coordinate = registration->getCoordinate(spot);
      graph.positions[h] = {coordinate(0), coordinate(1), coordinate(2)};
      if (h % progressInterval == 0 && callback.progress(100.0 * static_cast<double>(h) / static_cast<double>(n))) {
        return graph;
      }
    }
  }

  if (strength != pipeline::SmoothingStrength::NONE && n > 0) {
    if (!pipeline::smoothSpots(graph, *registration, spots, strength, callback)) {
      return graph;
    }
  }
  callback.finished();
  return graph;
}

}  // namespace tavri::ms::tools
