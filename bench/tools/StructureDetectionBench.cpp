// Structure detection over a project of 10^5 spots × 10^4 bins on one raster of 400 × 250
// spots: bins measured per second on one thread and on all. The ion images are read in
// sequence while the bins read before are measured in parallel, so the run should be bound by
// the structure measure, never by the reads (about 1.2 s for all images uncompressed); the read
// pass alone (StructureDetectionReadImages) shows that bound.
//
// It reuses, read only, the project of the peak-finding benchmark (bench/findpeaks), which
// that benchmark builds once as tavri-findpeaks-100000x10000.tvl in TAVRI_BENCH_FOLDER
// (default: the system's temporary folder). On one thread only the first
// TAVRI_BENCH_STRUCTURE_SINGLE_BINS bins (default 400) are measured, then the run is stopped.
// bench/reference/structure_detection.py reads the same images with h5py and measures a
// sample of bins with SciPy's labelling.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/BenchEnvironment.h"
#include "bench/ResidentMemory.h"
#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/tools/ToolStructureDetection.h"

namespace {

using tavri::ms::storage::hdf5::HDF5File;

const std::uint64_t kStructureBenchSingleBins = tavri::bench::benchSize("TAVRI_BENCH_STRUCTURE_SINGLE_BINS", 400);

std::filesystem::path structureBenchFile() { return tavri::bench::benchFolder() / "tavri-findpeaks-100000x10000.tvl"; }

std::shared_ptr<tavri::ms::IStorage> structureBenchOpen() {
  return tavri::ms::storage::hdf5::HDF5Storage::create(
      std::make_shared<HDF5File>(structureBenchFile().string(), HDF5File::Access::ReadOnly),
      tavri::ms::storage::hdf5::Hdf5Path());
}

// Thrown when the run reaches its storing step: the project is read only, the values are done.
struct StructureBenchDone {};

// Counts the bins measured (thread 0 reports them) and stops the run after the limit.
class StructureBenchCallback : public tavri::Callback {
public:
  StructureBenchCallback(std::uint64_t bins, std::uint64_t limit) : bins_(bins), limit_(limit) {}

  bool progress(double percent) override {
    measured_ = static_cast<std::uint64_t>(percent * static_cast<double>(bins_) / 100.0 + 0.5);
    return false;
  }
  void status(std::uint64_t step, std::uint64_t, const std::string&) override {
    if (step == 3) throw StructureBenchDone();
  }
  void warning(const std::string&) override {}
  void finished() override {}
  bool isCancelled() override { return measured_ >= limit_; }

protected:
  void onError(const std::string& text) override { throw std::runtime_error(text); }

private:
  std::uint64_t bins_;
  std::uint64_t limit_;
  std::atomic<std::uint64_t> measured_{0};
};

// All bins of the images dataset in requests of 16 bins, the tool's block size for 10^5 spots.
void StructureDetectionReadImages(benchmark::State& state) {
  if (!std::filesystem::exists(structureBenchFile())) {
    state.SkipWithError("run the peak-finding benchmark first: it builds the project");
    return;
  }
  const auto storage = structureBenchOpen();
  const auto group = storage->getSpectraGroups();
  std::vector<double> axis;
  group->getGlobalMassAxis()->getPositions(axis);
  tavri::ms::RowMajorIntensityBlock block;
  for (auto _ : state) {
    for (std::uint64_t first = 0; first < axis.size(); first += 16) {
      group->getImages(block, first, std::min<std::uint64_t>(first + 15, axis.size() - 1));
      benchmark::DoNotOptimize(block.data().begin());
    }
  }
  state.counters["bins_per_s"] =
      benchmark::Counter(static_cast<double>(axis.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(StructureDetectionReadImages)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Argument: threads (0: all). Windows of 0.5 Da (3 bins), maximum mode, 20 levels.
void StructureDetectionRun(benchmark::State& state) {
  if (!std::filesystem::exists(structureBenchFile())) {
    state.SkipWithError("run the peak-finding benchmark first: it builds the project");
    return;
  }
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  const int previous = omp_get_max_threads();
  omp_set_num_threads(threads);
  const auto storage = structureBenchOpen();
  const auto group = storage->getSpectraGroups();
  std::vector<double> axis;
  group->getGlobalMassAxis()->getPositions(axis);
  const std::uint64_t limit =
      threads == 1 ? std::min<std::uint64_t>(kStructureBenchSingleBins, axis.size()) : axis.size();
  const std::shared_ptr<tavri::ms::AbstractRegion> all = storage->getRootRegion();
  std::uint64_t measured = 0;
  double peak = 0.0;
  for (auto _ : state) {
    tavri::bench::resetPeakResident();
    tavri::ms::tools::ToolStructureDetection tool(storage, group, nullptr, {all}, storage->getRegistration(),
                                                  tavri::ms::Quantity(0.5, tavri::ms::QuantityUnit::DALTON),
                                                  tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM, "Structure");
    StructureBenchCallback callback(axis.size(), limit);
    const auto start = std::chrono::steady_clock::now();
    try {
      tool.run(callback);
    } catch (const StructureBenchDone&) {
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    measured = limit;
    peak = tavri::bench::peakResidentMB();
  }
  omp_set_num_threads(previous);
  state.counters["threads"] = threads;
  state.counters["bins"] = static_cast<double>(measured);
  state.counters["bins_per_s"] =
      benchmark::Counter(static_cast<double>(measured), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(StructureDetectionRun)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace
