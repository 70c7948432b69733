#include "tavri/ms/tools/loadSpotGraph.h"

#include <algorithm>
#include <array>
#include <boost/numeric/interval.hpp>
#include <cmath>
#include <cstddef>
#include <exception>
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

// The interval intensities of `count` spectra of single-precision samples, spectrum s at
// spectra + s * stride: the sample of largest magnitude (the first on ties) or the
// single-precision mean, 0 for an empty range, divided by the spot's divisor, into out[s]. The
// spectra are reduced side by side: each one's comparisons and sums run in bin order as for it
// alone, but those of different spectra overlap instead of waiting for one another.
void loadSpotGraphIntervalIntensities(const float* spectra, std::size_t stride, std::size_t count,
                                      const std::vector<MassIndexRange>& ranges, pipeline::IntervalProcessingMode mode,
                                      const double* divisors, boost::numeric::ublas::vector<double>* out) {
  for (std::size_t s = 0; s < count; ++s) out[s].resize(ranges.size(), false);
  std::array<float, kLoadSpotGraphBlockSpots> value{};
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const auto [first, last] = ranges[k];
    value.fill(0.0F);
    if (last + 1 > first) {
      if (mode == pipeline::IntervalProcessingMode::MAXIMUM) {
        for (std::size_t s = 0; s < count; ++s) value[s] = spectra[s * stride + first];
        for (std::uint64_t bin = first + 1; bin <= last; ++bin) {
          for (std::size_t s = 0; s < count; ++s) {
            const float sample = spectra[s * stride + bin];
            if (std::abs(sample) > std::abs(value[s])) value[s] = sample;
          }
        }
      } else {
        for (std::uint64_t bin = first; bin <= last; ++bin) {
          for (std::size_t s = 0; s < count; ++s) value[s] += spectra[s * stride + bin];
        }
        for (std::size_t s = 0; s < count; ++s) value[s] /= static_cast<float>(last - first + 1);
      }
    }
    for (std::size_t s = 0; s < count; ++s) out[s][k] = static_cast<double>(value[s]) / divisors[s];
  }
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
  std::array<double, kLoadSpotGraphBlockSpots> divisors{};
  for (const SpotBlock& spotBlock : findSpotBlocks(spots, kLoadSpotGraphBlockSpots)) {
    spectraGroup->getSpectra(block, spotBlock.firstSpot, spotBlock.firstSpot + spotBlock.count - 1);
    // Each spot's factor and coordinate in spot order, up to the first that fails; the block's
    // spectra are then reduced together, and the progress of the spots before a failure is
    // reported before it is thrown, as spot by spot.
    std::size_t loaded = spotBlock.count;
    std::exception_ptr failure;
    for (std::size_t k = 0; k < spotBlock.count; ++k) {
      try {
        const std::uint64_t spot = spots[spotBlock.position + k];
        divisors[k] = 1.0;
        if (normalization) {
          if (spot >= factors.size()) {
            throw InvalidParameterException("Normalization " + normalization->getName().toString() +
                                            " has no factor for spot " + std::to_string(spot));
          }
          divisors[k] = factors[spot];
        }
        const auto coordinate = registration->getCoordinate(spot);
        graph.positions[spotBlock.position + k] = {coordinate(0), coordinate(1), coordinate(2)};
      } catch (...) {
        loaded = k;
        failure = std::current_exception();
        break;
      }
    }
    loadSpotGraphIntervalIntensities(&block.data()[0], block.size1(), loaded, ranges, mode, divisors.data(),
                                     &graph.values[spotBlock.position]);
    for (std::size_t k = 0; k < loaded; ++k) {
      const std::size_t h = spotBlock.position + k;
      if (h % progressInterval == 0 && callback.progress(100.0 * static_cast<double>(h) / static_cast<double>(n))) {
        // As far as it got: the block's later spots stay unloaded.
        for (std::size_t later = k + 1; later < loaded; ++later) {
          graph.values[spotBlock.position + later] = {};
          graph.positions[spotBlock.position + later] = {};
        }
        return graph;
      }
    }
    if (failure) std::rethrow_exception(failure);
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
