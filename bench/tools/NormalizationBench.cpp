// The normalisation tool over the project that ProjectBuild writes, as the import run calls it
// (total ion count and root mean square, whole spectrum, empty name), beside the full read
// pass in 16-spot blocks (ProjectReadAllSpectra) on the same project. Aim: at least half the
// spectra per second of that read pass.
//
// A run from a fresh project reads every spectrum three times: the project's mean spectrum
// (the reference), the factors in blocks of up to 128 spots, and the mean spectra of the new
// normalisations. The counters give the seconds of each phase; "reference" 1 stores the
// project's mean spectrum before the clock starts, as a project that has one already.
//
// Sizes as in ProjectBuildBench.cpp, for example the full 10^5 × 10^4:
//   TAVRI_BENCH_BUILD_SPECTRA=100000 build/bench/tavri_tools_bench
//       --benchmark_filter='ProjectBuild|ProjectReadAllSpectra|Normalization'
// bench/reference/normalization.py computes the same factors with h5py and NumPy.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "bench/storage/ProjectBuildBench.h"
#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/ToolNormalization.h"

namespace {

using tavri::ms::tools::ToolNormalization;

// Seconds spent under each status step and text of the run ("1 Normalizing").
class NormalizationBenchClock : public tavri::Callback {
public:
  bool progress(double) override { return false; }
  void status(std::uint64_t step, std::uint64_t, const std::string& text) override {
    stop();
    current_ = std::to_string(step) + " " + text;
  }
  void warning(const std::string&) override {}
  void finished() override { stop(); }
  bool isCancelled() override { return false; }

  std::map<std::string, double> seconds_;

protected:
  void onError(const std::string&) override {}

private:
  void stop() {
    const auto now = std::chrono::steady_clock::now();
    if (!current_.empty()) seconds_[current_] += std::chrono::duration<double>(now - since_).count();
    since_ = now;
  }

  std::string current_;
  std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

// Takes the project back to its state after building: no normalisations, no mean spectra.
void normalizationBenchReset(tavri::ms::IStorage& storage) {
  storage.getRootRegion()->removeStoredMeanSpectra();
  for (const auto& normalization : storage.getNormalizations()) storage.removeObject(*normalization);
}

void NormalizationTool(benchmark::State& state) {
  const bool withReference = state.range(1) != 0;
  const std::uint64_t spectra = tavri::bench::projectBuildSpectraCount();
  std::map<std::string, double> seconds;
  std::uint64_t block = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::shared_ptr<tavri::ms::IStorage> storage;
    const auto group = tavri::bench::openBuiltProject(state, storage);
    if (!group) return;
    normalizationBenchReset(*storage);
    if (withReference) {
      tavri::NoCallback quiet;
      storage->getRootRegion()->calculateMeanSpectrum(quiet);
    }
    std::vector<double> axis;
    group->getGlobalMassAxis()->getPositions(axis);
    block = ToolNormalization::blockSize(axis.size());
    ToolNormalization tool(storage, ToolNormalization::kTotalIonCount | ToolNormalization::kRootMeanSquare, group,
                           "");
    NormalizationBenchClock clock;
    state.ResumeTiming();
    if (!tool.run(clock)) state.SkipWithError("the normalisation tool failed");
    state.PauseTiming();
    for (const auto& [text, s] : clock.seconds_) seconds[text] += s;
    normalizationBenchReset(*storage);
    storage.reset();
    state.ResumeTiming();
  }
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(spectra), benchmark::Counter::kIsIterationInvariantRate);
  const double runs = static_cast<double>(state.iterations());
  // The phases: the reference mean spectrum, the factors, the mean spectra of the new normalisations.
  state.counters["reference_s"] = seconds["0 Calculating mean spectrum for Regions"] / runs;
  state.counters["factors_s"] = seconds["1 Normalizing"] / runs;
  state.counters["mean_spectra_s"] = seconds["1 Calculating mean spectrum for Regions"] / runs;
  state.counters["block_spots"] = static_cast<double>(block);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(NormalizationTool)
    ->ArgNames({"compressed", "reference"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
