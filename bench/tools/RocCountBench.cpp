// Counting the ROC tool's confusion table: 10^4 spectra × 5·10^4 intervals × 100 thresholds
// (N·m·100 cell updates in the direct form). The histogram form places each value once by the
// number of thresholds below it and takes cumulative sums per row at the end; the direct form
// compares every value with all 100 thresholds. Target: the histogram form at least 5× faster
// than the direct count and no slower than a NumPy rank AUC of the same values
// (bench/reference/roc_auc.py). Both forms run in parallel over the rows, as the tool does;
// OMP_NUM_THREADS chooses the threads.
//
// The values are a hash of (spectrum mod 64, interval), the first half of the spectra shifted
// by (interval mod 4) / 16, so the reference computes the same ones. Sizes:
// TAVRI_BENCH_ROC_SPECTRA (default 10000), TAVRI_BENCH_ROC_INTERVALS (50000) and
// TAVRI_BENCH_ROC_DIRECT_SPECTRA (the direct form's spectra, default 1000: its time grows
// linearly, spectra_per_s compares the forms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "tavri/ms/tools/RocCounter.h"

namespace {

using tavri::ms::tools::RocCounter;

const std::uint64_t kRocSpectra = tavri::bench::benchSize("TAVRI_BENCH_ROC_SPECTRA", 10000);
const std::uint64_t kRocIntervals = tavri::bench::benchSize("TAVRI_BENCH_ROC_INTERVALS", 50000);
const std::uint64_t kRocDirectSpectra = tavri::bench::benchSize("TAVRI_BENCH_ROC_DIRECT_SPECTRA", 1000);
constexpr std::uint64_t kRocPoolRows = 64;

// A value in [0, 1) from the spectrum's pool row and the interval (splitmix64's finaliser).
double rocValue(std::uint64_t row, std::uint64_t interval) {
  std::uint64_t h = row * 0x9E3779B97F4A7C15ULL + interval * 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBULL;
  h ^= h >> 29;
  return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

// The pool rows unshifted (class 2) and shifted (class 1), and the bounds of every interval.
struct RocInput {
  std::vector<std::vector<double>> negatives;
  std::vector<std::vector<double>> positives;
  std::vector<double> lowest;
  std::vector<double> highest;
};

const RocInput& rocInput() {
  static const RocInput input = [] {
    RocInput made;
    made.lowest.assign(kRocIntervals, 2.0);
    made.highest.assign(kRocIntervals, -1.0);
    for (std::uint64_t row = 0; row < kRocPoolRows; ++row) {
      std::vector<double> negative(kRocIntervals);
      std::vector<double> positive(kRocIntervals);
      for (std::uint64_t i = 0; i < kRocIntervals; ++i) {
        negative[i] = rocValue(row, i);
        positive[i] = negative[i] + static_cast<double>(i % 4) / 16.0;
        made.lowest[i] = std::min({made.lowest[i], negative[i], positive[i]});
        made.highest[i] = std::max({made.highest[i], negative[i], positive[i]});
      }
      made.negatives.push_back(std::move(negative));
      made.positives.push_back(std::move(positive));
    }
    return made;
  }();
  return input;
}

const std::vector<double>& rocSpectrum(std::uint64_t spectrum, std::uint64_t spectra) {
  const RocInput& input = rocInput();
  return spectrum < spectra / 2 ? input.positives[spectrum % kRocPoolRows] : input.negatives[spectrum % kRocPoolRows];
}

void rocCounters(benchmark::State& state, std::uint64_t spectra) {
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(spectra), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(std::to_string(spectra) + " x " + std::to_string(kRocIntervals));
}

void RocCountHistogram(benchmark::State& state) {
  const RocInput& input = rocInput();
  for (auto _ : state) {
    RocCounter counter(input.lowest, input.highest);
    for (std::uint64_t s = 0; s < kRocSpectra; ++s) counter.add(rocSpectrum(s, kRocSpectra), s < kRocSpectra / 2);
    const RocCounter::Table table = counter.getTable();
    benchmark::DoNotOptimize(table.data());
  }
  rocCounters(state, kRocSpectra);
}
BENCHMARK(RocCountHistogram)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void RocCountDirect(benchmark::State& state) {
  const RocInput& input = rocInput();
  const RocCounter counter(input.lowest, input.highest);
  for (auto _ : state) {
    RocCounter::Table table(kRocIntervals * RocCounter::kThresholds);
    for (std::uint64_t s = 0; s < kRocDirectSpectra; ++s) {
      counter.addDirect(table, rocSpectrum(s, kRocDirectSpectra), s < kRocDirectSpectra / 2);
    }
    benchmark::DoNotOptimize(table.data());
  }
  rocCounters(state, kRocDirectSpectra);
}
BENCHMARK(RocCountDirect)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
