// Loading the spot graph of the tools: every spectrum of a project reduced to interval
// intensities while it is read, with and without smoothing over neighbouring spots.
// Targets: without smoothing at least half the speed of the plain read pass in blocks of 16
// spots on the same project (SpotLoaderReadAllSpectra here, the loop of ProjectReadAllSpectra
// in the storage benchmark); memory grows with spots × intervals, never with spots × bins.
// With smoothing the neighbour search and the filters are reported on their own.
//
// The full size (10^5 spectra × 10^4 bins, 4 GB of floats per copy) needs about 10 GB of disk
// and several minutes to build; the default is smaller. Choose the size with the environment
// variables TAVRI_BENCH_LOADER_SPECTRA, TAVRI_BENCH_LOADER_BINS and
// TAVRI_BENCH_LOADER_INTERVALS, for example
//   TAVRI_BENCH_LOADER_SPECTRA=100000 build/bench/tavri_tools_bench
// and the folder with TAVRI_BENCH_FOLDER (default: the system's temporary folder).
// bench/reference/spot_loader.py times h5py and NumPy doing the same reads and reductions.

#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/BenchIntervals.h"
#include "bench/BenchStepClock.h"
#include "bench/ResidentMemory.h"
#include "bench/storage/BenchRasterProject.h"
#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"
#include "tavri/ms/tools/loadSpotGraph.h"

namespace {

using tavri::ms::storage::hdf5::HDF5File;
using tavri::ms::storage::hdf5::HDF5Storage;
using tavri::ms::storage::hdf5::Hdf5Path;

const std::uint64_t kSpotLoaderSpectra = tavri::bench::benchSize("TAVRI_BENCH_LOADER_SPECTRA", 5000);
const std::uint64_t kSpotLoaderBins = tavri::bench::benchSize("TAVRI_BENCH_LOADER_BINS", 10000);
const std::uint64_t kSpotLoaderIntervals = tavri::bench::benchSize("TAVRI_BENCH_LOADER_INTERVALS", 100);
constexpr std::uint64_t kSpotLoaderRasterWidth = 1000;

// A project of the storage benchmark's spectra on a raster 1000 spots wide, spots 50 apart
// with a spot size of 50, removed with its folder at the end.
struct SpotLoaderProject {
  std::filesystem::path folder;
  std::string file;
  ~SpotLoaderProject() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

const SpotLoaderProject& spotLoaderProject(bool compressed) {
  static std::map<bool, std::unique_ptr<SpotLoaderProject>> projects;
  auto& project = projects[compressed];
  if (project) return *project;
  std::string pattern = (tavri::bench::benchFolder() / "tavri-loader-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  project = std::make_unique<SpotLoaderProject>();
  project->folder = pattern;
  project->file = (project->folder / "loader.tvl").string();
  tavri::bench::buildBenchRasterProject(project->file, kSpotLoaderSpectra, kSpotLoaderBins, compressed,
                                        kSpotLoaderRasterWidth);
  return *project;
}

std::shared_ptr<tavri::ms::IStorage> spotLoaderOpen(bool compressed) {
  return HDF5Storage::create(std::make_shared<HDF5File>(spotLoaderProject(compressed).file, false), Hdf5Path());
}

void spotLoaderRates(benchmark::State& state) {
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(kSpotLoaderSpectra), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB_per_s"] =
      benchmark::Counter(static_cast<double>(kSpotLoaderSpectra * kSpotLoaderBins * sizeof(float)) / 1e6,
                         benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(std::to_string(kSpotLoaderSpectra) + " x " + std::to_string(kSpotLoaderBins) + ", " +
                 std::to_string(kSpotLoaderIntervals) + " intervals");
}

// The storage benchmark's read pass on this project: every spectrum in blocks of 16 spots.
void SpotLoaderReadAllSpectra(benchmark::State& state) {
  const auto storage = spotLoaderOpen(state.range(0) != 0);
  const auto group = storage->getSpectraGroups();
  tavri::ms::ColumnMajorIntensityBlock block;
  for (auto _ : state) {
    for (std::uint64_t first = 0; first < kSpotLoaderSpectra; first += 16) {
      group->getSpectra(block, first, std::min(first + 15, kSpotLoaderSpectra - 1));
      benchmark::DoNotOptimize(block.data().begin());
    }
  }
  spotLoaderRates(state);
}
BENCHMARK(SpotLoaderReadAllSpectra)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void SpotLoaderLoad(benchmark::State& state) {
  const auto storage = spotLoaderOpen(state.range(0) != 0);
  const auto mode = static_cast<tavri::ms::pipeline::IntervalProcessingMode>(state.range(1));
  const auto strength = static_cast<tavri::ms::pipeline::SmoothingStrength>(state.range(2));
  const auto group = storage->getSpectraGroups();
  const tavri::ms::SpotList spots = group->getSpots();
  const auto intervals = tavri::bench::benchSpreadIntervals(kSpotLoaderIntervals, kSpotLoaderBins, 2.0);
  tavri::bench::BenchStepClock clock(8);
  double before = 0.0;
  for (auto _ : state) {
    before = tavri::bench::residentMB();
    if (!tavri::bench::resetPeakResident()) state.SkipWithError("cannot reset the peak resident memory");
    const auto graph = tavri::ms::tools::loadSpotGraph(group, nullptr, spots, intervals, mode, strength, clock);
    benchmark::DoNotOptimize(graph.values.data());
  }
  spotLoaderRates(state);
  const double peak = tavri::bench::peakResidentMB();
  state.counters["peak_rss_MB"] = peak;
  // What the loading added; the interval intensities alone take spots × intervals doubles.
  state.counters["rss_growth_MB"] = peak - before;
  state.counters["values_MB"] = static_cast<double>(kSpotLoaderSpectra * kSpotLoaderIntervals * sizeof(double)) / 1e6;
  state.counters["read_s"] = clock.seconds(1, 2);
  if (strength != tavri::ms::pipeline::SmoothingStrength::NONE) {
    state.counters["neighbours_s"] = clock.seconds(2, 3);
    state.counters["median_s"] = clock.seconds(3, 4);
    state.counters["chambolle_s"] = clock.seconds(7, 8);
    state.counters["rescale_s"] = clock.seconds(4, 7) + clock.seconds(8, 9);
  }
}
BENCHMARK(SpotLoaderLoad)
    ->ArgNames({"compressed", "mode", "strength"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 3}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
