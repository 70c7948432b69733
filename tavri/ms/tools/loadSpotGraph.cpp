#include "tavri/ms/tools/loadSpotGraph.h"

#include <algorithm>
#include <atomic>
#include <boost/numeric/interval.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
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
#include "tavri/platform/LargestMagnitude.h"

namespace tavri::ms::tools {

namespace {

constexpr std::uint64_t kLoadSpotGraphLastStep = 8;
constexpr std::size_t kLoadSpotGraphBlockSpots = 16;

// The interval intensities of `count` spectra of single-precision samples, spectrum s at
// spectra + s * stride: the sample of largest magnitude (the first on ties) or the
// single-precision mean, 0 for an empty range, divided by the spot's divisor, into out[s]. One
// spectrum after the other, each interval's sums in bin order and its largest magnitude the
// walk's in bin order (found four samples at a time): the intervals of one spectrum overlap in
// the processor, and its samples come in order (reducing the block's spectra side by side, bin
// by bin, took twice as long).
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
          value = platform::largestMagnitude(spectrum + first, last - first + 1);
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
  // The threads take the blocks in turn, each block's factors, coordinates, read and reduction
  // into a buffer of the thread's own; the storage reads the spectra of several blocks at once
  // where it can. No thread waits for another between blocks (a round of blocks would make
  // every thread wait for the slowest, on a busy machine for a descheduled one). This thread
  // (OpenMP's master, the caller) hands on the finished blocks in spot order between its own:
  // it reports the progress, and stops the others at a cancellation or at the first failure,
  // a block's failed read before its spots', as reading block by block would.
  const std::vector<SpotBlock> spotBlocks = findSpotBlocks(spots, kLoadSpotGraphBlockSpots);
  const std::size_t blockCount = spotBlocks.size();
  const auto mostThreads = static_cast<std::size_t>(std::max(omp_get_max_threads(), 1));
  const int threads = static_cast<int>(std::clamp<std::size_t>(blockCount, 1, mostThreads));
  std::vector<LoadSpotGraphBlockOutcome> outcomes(blockCount);
  const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[blockCount]);
  for (std::size_t b = 0; b < blockCount; ++b) done[b].store(false, std::memory_order_relaxed);
  std::atomic<std::size_t> nextBlock{0};
  std::atomic<bool> stop{false};
  std::size_t handedOn = 0;
  bool cancelled = false;
  std::size_t cancelledAt = 0;
  std::exception_ptr failure;
  // What the callback threw on this thread inside the threads' region.
  std::exception_ptr callbackFailure;

  const auto loadBlock = [&](std::size_t b, ColumnMajorIntensityBlock& buffer, std::vector<double>& divisors) {
    const SpotBlock& spotBlock = spotBlocks[b];
    LoadSpotGraphBlockOutcome& outcome = outcomes[b];
    divisors.assign(spotBlock.count, 1.0);
    std::size_t valid = spotBlock.count;
    std::exception_ptr spotFailure;
    for (std::size_t k = 0; k < spotBlock.count; ++k) {
      const std::size_t h = spotBlock.position + k;
      try {
        const std::uint64_t spot = spots[h];
        if (normalization) {
          if (spot >= factors.size()) {
            throw InvalidParameterException("Normalization " + normalization->getName().toString() +
                                            " has no factor for spot " + std::to_string(spot));
          }
          divisors[k] = factors[spot];
        }
        const auto coordinate = registration->getCoordinate(spot);
        graph.positions[h] = {coordinate(0), coordinate(1), coordinate(2)};
      } catch (...) {
        valid = k;
        spotFailure = std::current_exception();
        break;
      }
    }
    try {
      spectraGroup->getSpectra(buffer, spotBlock.firstSpot, spotBlock.firstSpot + spotBlock.count - 1);
      outcome = {valid, spotFailure};
      loadSpotGraphIntervalIntensities(&buffer.data()[0], buffer.size1(), valid, ranges, mode, divisors.data(),
                                       &graph.values[spotBlock.position]);
    } catch (...) {
      outcome = {0, std::current_exception()};
    }
  };
  // On this thread only: the finished blocks from handedOn on, in spot order.
  const auto handOn = [&]() {
    while (!cancelled && !failure && handedOn < blockCount && done[handedOn].load(std::memory_order_acquire)) {
      const SpotBlock& spotBlock = spotBlocks[handedOn];
      const LoadSpotGraphBlockOutcome& outcome = outcomes[handedOn];
      for (std::size_t k = 0; k < outcome.loaded; ++k) {
        const std::size_t h = spotBlock.position + k;
        if (h % progressInterval == 0 && callback.progress(100.0 * static_cast<double>(h) / static_cast<double>(n))) {
          cancelled = true;
          cancelledAt = h;
          break;
        }
      }
      if (!cancelled && outcome.failure) failure = outcome.failure;
      if (cancelled || failure) stop.store(true, std::memory_order_relaxed);
      ++handedOn;
    }
  };

#pragma omp parallel num_threads(threads) if (threads > 1)
  {
    ColumnMajorIntensityBlock buffer;
    std::vector<double> divisors;
    const bool master = omp_get_thread_num() == 0;
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t b = nextBlock.fetch_add(1, std::memory_order_relaxed);
      if (b >= blockCount) break;
      try {
        loadBlock(b, buffer, divisors);
      } catch (...) {
        outcomes[b] = {0, std::current_exception()};
      }
      done[b].store(true, std::memory_order_release);
      if (master) {
        try {
          handOn();
        } catch (...) {
          callbackFailure = std::current_exception();
          stop.store(true, std::memory_order_relaxed);
        }
      }
    }
  }
  if (callbackFailure) std::rethrow_exception(callbackFailure);
  // Every block taken is finished now; those left to hand on go in order.
  handOn();
  if (cancelled) {
    // As far as it got: the later spots stay unloaded.
    for (std::size_t later = cancelledAt + 1; later < n; ++later) {
      graph.values[later] = {};
      graph.positions[later] = {};
    }
    return graph;
  }
  if (failure) std::rethrow_exception(failure);

  if (strength != pipeline::SmoothingStrength::NONE && n > 0) {
    if (!pipeline::smoothSpots(graph, *registration, spots, strength, callback)) {
      return graph;
    }
  }
  callback.finished();
  return graph;
}

}  // namespace tavri::ms::tools
