#include "tavri/ms/tools/loadSpotGraph.h"

#include <algorithm>
#include <boost/numeric/interval.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <omp.h>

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
/// Most threads of the read: the storage serves one read at a time, and beyond four the threads
/// mostly wait for it (10^5 spectra of 10^4 bins on 7 cores: 0.69 to 0.80 s on four threads,
/// 0.83 to 1.26 s on seven).
constexpr int kLoadSpotGraphMostThreads = 4;
/// Blocks per thread and round: long enough that the wait at a round's end costs little, short
/// enough that a cancellation is seen soon (4 threads read about 80 MB of 10^4 bins per round).
constexpr std::size_t kLoadSpotGraphRoundBlocksPerThread = 32;

// The interval intensities of `count` spectra of single-precision samples, spectrum s at
// spectra + s * stride: the sample of largest magnitude (the first on ties) or the
// single-precision mean, 0 for an empty range, divided by the spot's divisor, into out[s]. One
// spectrum after the other, each interval's comparisons and sums in bin order: the intervals
// of one spectrum overlap in the processor, and its samples come in order (reducing the block's
// spectra side by side, bin by bin, took twice as long).
void loadSpotGraphIntervalIntensities(const float* spectra, std::size_t stride, std::size_t count,
                                      const std::vector<MassIndexRange>& ranges, pipeline::IntervalProcessingMode mode,
                                      const double* divisors, boost::numeric::ublas::vector<double>* out) {
  for (std::size_t s = 0; s < count; ++s) {
    out[s].resize(ranges.size(), false);
    const float* spectrum = spectra + s * stride;
    double* target = &out[s].data()[0];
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
      target[k] = static_cast<double>(value) / divisors[s];
    }
  }
}

struct LoadSpotGraphBlockOutcome {
  /// The spots read and reduced, up to the first that failed.
  std::size_t loaded = 0;
  std::exception_ptr failure;
};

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
  // A round of blocks at a time, this thread takes each spot's factor and coordinate in spot
  // order up to the first that fails, then the threads read and reduce the round's blocks, each
  // into a buffer of its own: the storage serves one read at a time, the reductions run side by
  // side, and each block's values are those of the block read alone. This thread then reports
  // the progress in spot order and stops at a cancellation or at the first failure, a block's
  // failed read before its spots', as reading block by block would.
  const std::vector<SpotBlock> spotBlocks = findSpotBlocks(spots, kLoadSpotGraphBlockSpots);
  const int threads = std::clamp(omp_get_max_threads(), 1, kLoadSpotGraphMostThreads);
  const std::size_t roundBlocks = static_cast<std::size_t>(threads) * kLoadSpotGraphRoundBlocksPerThread;
  std::vector<ColumnMajorIntensityBlock> buffers(static_cast<std::size_t>(threads));
  std::vector<LoadSpotGraphBlockOutcome> outcomes(std::min(roundBlocks, spotBlocks.size()));
  std::vector<double> divisors;
  for (std::size_t roundBegin = 0; roundBegin < spotBlocks.size(); roundBegin += roundBlocks) {
    const std::size_t roundEnd = std::min(roundBegin + roundBlocks, spotBlocks.size());
    const std::size_t firstPosition = spotBlocks[roundBegin].position;
    const std::size_t endPosition = spotBlocks[roundEnd - 1].position + spotBlocks[roundEnd - 1].count;
    divisors.assign(endPosition - firstPosition, 1.0);
    std::size_t failedAt = endPosition;
    std::exception_ptr spotFailure;
    for (std::size_t h = firstPosition; h < endPosition; ++h) {
      try {
        const std::uint64_t spot = spots[h];
        if (normalization) {
          if (spot >= factors.size()) {
            throw InvalidParameterException("Normalization " + normalization->getName().toString() +
                                            " has no factor for spot " + std::to_string(spot));
          }
          divisors[h - firstPosition] = factors[spot];
        }
        const auto coordinate = registration->getCoordinate(spot);
        graph.positions[h] = {coordinate(0), coordinate(1), coordinate(2)};
      } catch (...) {
        failedAt = h;
        spotFailure = std::current_exception();
        break;
      }
    }

    const auto roundCount = static_cast<std::int64_t>(roundEnd - roundBegin);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (roundCount > 1)
    for (std::int64_t b = 0; b < roundCount; ++b) {
      const SpotBlock& spotBlock = spotBlocks[roundBegin + static_cast<std::size_t>(b)];
      LoadSpotGraphBlockOutcome& outcome = outcomes[static_cast<std::size_t>(b)];
      outcome = {};
      // A block after the first failing spot is never reached.
      if (spotBlock.position > failedAt) continue;
      try {
        ColumnMajorIntensityBlock& block = buffers[static_cast<std::size_t>(omp_get_thread_num())];
        spectraGroup->getSpectra(block, spotBlock.firstSpot, spotBlock.firstSpot + spotBlock.count - 1);
        outcome.loaded = std::min(spotBlock.count, failedAt - spotBlock.position);
        if (outcome.loaded < spotBlock.count) outcome.failure = spotFailure;
        loadSpotGraphIntervalIntensities(&block.data()[0], block.size1(), outcome.loaded, ranges, mode,
                                         &divisors[spotBlock.position - firstPosition],
                                         &graph.values[spotBlock.position]);
      } catch (...) {
        outcome = {0, std::current_exception()};
      }
    }

    for (std::size_t b = roundBegin; b < roundEnd; ++b) {
      const SpotBlock& spotBlock = spotBlocks[b];
      const LoadSpotGraphBlockOutcome& outcome = outcomes[b - roundBegin];
      for (std::size_t k = 0; k < outcome.loaded; ++k) {
        const std::size_t h = spotBlock.position + k;
        if (h % progressInterval == 0 && callback.progress(100.0 * static_cast<double>(h) / static_cast<double>(n))) {
          // As far as it got: the later spots of the round stay unloaded.
          for (std::size_t later = h + 1; later < endPosition; ++later) {
            graph.values[later] = {};
            graph.positions[later] = {};
          }
          return graph;
        }
      }
      if (outcome.failure) std::rethrow_exception(outcome.failure);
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
