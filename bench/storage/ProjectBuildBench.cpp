// Building a project spectrum by spectrum, the way an import does, and reading it back.
// Targets: building is no slower than h5py writing the same layout (reference/project_build.py)
// and reaches a third of the speed of writing the same bytes raw (dd), since the spectra are
// written twice, without memory growing with the number of spectra beyond the builder's
// buffers; an ion image of 10^5 spots reads in under 20 ms and one spectrum in under 2 ms; the
// first ion image of a fresh process (uncompressed) no slower than h5py's, a repeated one under
// 0.1 ms.
//
// The full size (10^5 spectra × 10^4 bins, 4 GB of floats per copy) needs about 20 GB of disk
// and several minutes; the default is smaller. Choose the size with the environment variables
// TAVRI_BENCH_BUILD_SPECTRA and TAVRI_BENCH_BUILD_BINS, for example
//   TAVRI_BENCH_BUILD_SPECTRA=100000 build/bench/tavri_storage_bench --benchmark_filter='Project[BR]'
// and the folder with TAVRI_BENCH_FOLDER (default: the system's temporary folder).
// bench/reference/raw_write.sh times dd writing the same bytes, once and twice.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/ResidentMemory.h"
#include "bench/storage/ProjectBuildBench.h"
#include "bench/storage/ProjectBuildSpectra.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace {

using tavri::ms::storage::hdf5::HDF5File;
using tavri::ms::storage::hdf5::HDF5Storage;
using tavri::ms::storage::hdf5::Hdf5Path;
using tavri::ms::storage::hdf5::Hdf5StorageBuilder;

const std::uint64_t kProjectBuildSpectra = tavri::bench::benchSize("TAVRI_BENCH_BUILD_SPECTRA", 20000);
const std::uint64_t kProjectBuildBins = tavri::bench::benchSize("TAVRI_BENCH_BUILD_BINS", 10000);

// The projects built by the build benchmark, kept for the read benchmarks.
struct ProjectBuildResult {
  std::filesystem::path folder;
  std::string file;
  ~ProjectBuildResult() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

std::map<bool, std::unique_ptr<ProjectBuildResult>>& projectBuildResults() {
  static std::map<bool, std::unique_ptr<ProjectBuildResult>> results;
  return results;
}

std::unique_ptr<ProjectBuildResult> projectBuildFolder() {
  std::string pattern = (tavri::bench::benchFolder() / "tavri-build-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  auto result = std::make_unique<ProjectBuildResult>();
  result->folder = pattern;
  result->file = (result->folder / "built.tvl").string();
  return result;
}

void ProjectBuild(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  const tavri::bench::ProjectBuildSpectra spectra(kProjectBuildBins);
  std::vector<double> axis(kProjectBuildBins);
  for (std::uint64_t b = 0; b < kProjectBuildBins; ++b) axis[b] = 500.0 + 0.25 * static_cast<double>(b);
  std::vector<float> spectrum(kProjectBuildBins);
  double secondHalfGrowthMB = 0.0;
  double setupSeconds = 0.0;
  double buildSeconds = 0.0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    projectBuildResults().erase(compressed);
    auto result = projectBuildFolder();
    {
      const auto started = Clock::now();
      Hdf5StorageBuilder builder(result->file, axis, kProjectBuildSpectra, "Spectra", compressed);
      setupSeconds = std::chrono::duration<double>(Clock::now() - started).count();
      builder.addRaster(tavri::ms::TransformMatrix(), {50, 50});
      // Resident memory must stay flat while spectra arrive, once the buffers and HDF5's
      // chunk caches have filled: compare the second half of the spectra with the first.
      double half = 0.0;
      for (std::uint64_t k = 0; k < kProjectBuildSpectra; ++k) {
        if (k == kProjectBuildSpectra / 2) half = tavri::bench::residentMB();
        spectra.fill(k, spectrum);
        builder.addSpectrum(0, k % 1000, k / 1000, {}, spectrum);
      }
      secondHalfGrowthMB = tavri::bench::residentMB() - half;
      tavri::NoCallback callback;
      const auto building = Clock::now();
      auto storage = builder.build(callback);
      buildSeconds = std::chrono::duration<double>(Clock::now() - building).count();
      benchmark::DoNotOptimize(storage.get());
    }
    projectBuildResults()[compressed] = std::move(result);
  }
  const double bytes = static_cast<double>(kProjectBuildSpectra * kProjectBuildBins * sizeof(float));
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(kProjectBuildSpectra), benchmark::Counter::kIsIterationInvariantRate);
  // One copy of the floats per second; the builder writes them twice (compressed, once more into
  // its temporary files).
  state.counters["MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(projectBuildResults()[compressed]->file)) / 1e6;
  state.counters["rss_growth_2nd_half_MB"] = secondHalfGrowthMB;
  // The constructor (skeleton, buffers) and build (the last blocks, then opening the project).
  state.counters["setup_s"] = setupSeconds;
  state.counters["build_s"] = buildSeconds;
  state.counters["peak_rss_MB"] = tavri::bench::peakResidentMB();
  state.SetLabel(std::to_string(kProjectBuildSpectra) + " x " + std::to_string(kProjectBuildBins));
}
BENCHMARK(ProjectBuild)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

std::shared_ptr<tavri::ms::SpectraGroup> projectBuildOpened(benchmark::State& state,
                                                           std::shared_ptr<tavri::ms::IStorage>& storage) {
  const auto found = projectBuildResults().find(state.range(0) != 0);
  if (found == projectBuildResults().end()) {
    state.SkipWithError("run ProjectBuild first (same filter)");
    return {};
  }
  storage = HDF5Storage::create(std::make_shared<HDF5File>(found->second->file, false), Hdf5Path());
  return storage->getSpectraGroups();
}

// Each read starts from a freshly opened project, so HDF5's chunk cache holds nothing yet (the
// system's page cache may hold the file).
template <typename Read>
void projectBuildColdReads(benchmark::State& state, Read read) {
  std::uint64_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::shared_ptr<tavri::ms::IStorage> storage;
    const auto group = projectBuildOpened(state, storage);
    if (!group) return;
    state.ResumeTiming();
    read(*group, i++);
    state.PauseTiming();
    storage.reset();
    state.ResumeTiming();
  }
}

void ProjectReadIonImage(benchmark::State& state) {
  projectBuildColdReads(state, [](const tavri::ms::SpectraGroup& group, std::uint64_t i) {
    benchmark::DoNotOptimize(group.getImage((i * 977) % kProjectBuildBins).data());
  });
}
BENCHMARK(ProjectReadIonImage)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void ProjectReadSpectrum(benchmark::State& state) {
  projectBuildColdReads(state, [](const tavri::ms::SpectraGroup& group, std::uint64_t i) {
    benchmark::DoNotOptimize(group.getSpectrum((i * 9973) % kProjectBuildSpectra).data());
  });
}
BENCHMARK(ProjectReadSpectrum)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The first ion image of a fresh process: each run starts tavri_first_image_probe, which opens
// the built project as the program does and reads one bin's image, the same again and a second
// bin's. The time is the first read's; open_ms, repeat_ms and second_ms are means over the runs.
// bench/reference/first_ion_image.py runs h5py and the probe in turn on one project.
void ProjectFirstIonImage(benchmark::State& state) {
  const auto found = projectBuildResults().find(state.range(0) != 0);
  if (found == projectBuildResults().end()) {
    state.SkipWithError("run ProjectBuild first (same filter)");
    return;
  }
  double open = 0.0;
  double repeat = 0.0;
  double second = 0.0;
  std::uint64_t run = 0;
  for (auto _ : state) {
    ++run;
    const std::string command = std::string("'") + TAVRI_FIRST_IMAGE_PROBE + "' '" + found->second->file + "' " +
                                std::to_string((run * 977) % kProjectBuildBins) + " " +
                                std::to_string((run * 977 + 5003) % kProjectBuildBins);
    FILE* probe = ::popen(command.c_str(), "r");
    double times[4] = {0, 0, 0, 0};
    const bool read = probe != nullptr &&
                      std::fscanf(probe, "%lf,%lf,%lf,%lf", &times[0], &times[1], &times[2], &times[3]) == 4;
    if (probe == nullptr || ::pclose(probe) != 0 || !read) {
      state.SkipWithError("the probe failed");
      return;
    }
    state.SetIterationTime(times[1] / 1000.0);
    open += times[0];
    repeat += times[2];
    second += times[3];
  }
  state.counters["open_ms"] = open / static_cast<double>(run);
  state.counters["repeat_ms"] = repeat / static_cast<double>(run);
  state.counters["second_ms"] = second / static_cast<double>(run);
}
BENCHMARK(ProjectFirstIonImage)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

void ProjectReadAllSpectra(benchmark::State& state) {
  std::shared_ptr<tavri::ms::IStorage> storage;
  const auto group = projectBuildOpened(state, storage);
  if (!group) return;
  tavri::ms::ColumnMajorIntensityBlock block;
  for (auto _ : state) {
    for (std::uint64_t first = 0; first < kProjectBuildSpectra; first += 16) {
      group->getSpectra(block, first, std::min(first + 15, kProjectBuildSpectra - 1));
      benchmark::DoNotOptimize(block.data().begin());
    }
  }
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(kProjectBuildSpectra), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ProjectReadAllSpectra)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

namespace tavri::bench {

std::uint64_t projectBuildSpectraCount() { return kProjectBuildSpectra; }

std::shared_ptr<ms::SpectraGroup> openBuiltProject(benchmark::State& state, std::shared_ptr<ms::IStorage>& storage) {
  return projectBuildOpened(state, storage);
}

}  // namespace tavri::bench
