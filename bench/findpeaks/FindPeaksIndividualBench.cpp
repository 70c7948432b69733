// Peak finding over individual spectra (the composite the segmentation pipeline starts with) on
// a project of 10^5 spots × 10^4 bins: every 16th and every spectrum, on one core and on all.
// Reported: spectra picked per second and the peak resident memory, which the picking's
// 10,240-entry stack bounds. A stride-1 read pass of the project costs about 5 s uncompressed.
//
// The project (about 4 GB) is built once into TAVRI_BENCH_FOLDER (default: the system's
// temporary folder) as tavri-findpeaks-<spots>x<bins>.tvl and kept for later runs; choose the
// size with TAVRI_BENCH_FINDPEAKS_SPOTS and TAVRI_BENCH_FINDPEAKS_BINS.

#include <benchmark/benchmark.h>

#include <sched.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/ProcessIo.h"
#include "bench/ResidentMemory.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/findpeaks/FindPeaksIndividual.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace {

using tavri::ms::pipeline::setInputValue;

const std::uint64_t kFindPeaksBenchSpots = tavri::bench::benchSize("TAVRI_BENCH_FINDPEAKS_SPOTS", 100000);
const std::uint64_t kFindPeaksBenchBins = tavri::bench::benchSize("TAVRI_BENCH_FINDPEAKS_BINS", 10000);

// The cached project, built on first use: 40 Gaussian peaks of sigma 3 bins at positions that
// shift with the spot's row, over uniform noise; rows of 400 spots.
std::string findPeaksBenchProject() {
  const std::filesystem::path file = tavri::bench::benchFolder() / ("tavri-findpeaks-" + std::to_string(kFindPeaksBenchSpots) +
                                                                   "x" + std::to_string(kFindPeaksBenchBins) + ".tvl");
  if (std::filesystem::exists(file)) return file.string();
  const std::filesystem::path partial = file.string() + ".partial";
  std::filesystem::remove(partial);
  std::vector<double> axis(kFindPeaksBenchBins);
  for (std::uint64_t b = 0; b < kFindPeaksBenchBins; ++b) axis[b] = 500.0 + 0.25 * static_cast<double>(b);
  {
    tavri::ms::storage::hdf5::Hdf5StorageBuilder builder(partial.string(), axis, kFindPeaksBenchSpots, "Spectra", false);
    builder.addRaster(tavri::ms::TransformMatrix(), {50, 50});
    std::mt19937 engine(16);
    std::uniform_real_distribution<float> noise(0.0F, 0.5F);
    std::vector<float> spectrum(kFindPeaksBenchBins);
    const std::uint64_t spacing = kFindPeaksBenchBins / 40;
    for (std::uint64_t k = 0; k < kFindPeaksBenchSpots; ++k) {
      for (float& value : spectrum) value = noise(engine);
      for (std::uint64_t p = 0; p < 40; ++p) {
        const double centre = static_cast<double>(spacing * p + spacing / 2 + (k / 400) % 5);
        for (std::int64_t offset = -12; offset <= 12; ++offset) {
          const auto bin = static_cast<std::int64_t>(centre) + offset;
          if (bin < 0 || bin >= static_cast<std::int64_t>(kFindPeaksBenchBins)) continue;
          spectrum[static_cast<std::size_t>(bin)] +=
              static_cast<float>((20.0 + static_cast<double>(p)) * std::exp(-static_cast<double>(offset * offset) / 18.0));
        }
      }
      builder.addSpectrum(0, k % 400, k / 400, {}, spectrum);
    }
    tavri::NoCallback callback;
    builder.build(callback);
  }
  std::filesystem::rename(partial, file);
  return file.string();
}

// Arguments: the stride, the cores (1: the process is held to one core; 0: all). The project
// is opened for each run (not timed), so each run reads through a cold HDF5 chunk cache.
void FindPeaksIndividualBench(benchmark::State& state) {
  const std::string file = findPeaksBenchProject();
  const auto stride = static_cast<std::uint64_t>(state.range(0));
  cpu_set_t all;
  sched_getaffinity(0, sizeof(all), &all);
  if (state.range(1) == 1) {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof(one), &one);
  }
  tavri::bench::resetPeakResident();
  const double before = tavri::bench::residentMB();
  double readDuringRuns = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::shared_ptr<tavri::ms::IStorage> storage = tavri::ms::storage::hdf5::HDF5Storage::create(
        std::make_shared<tavri::ms::storage::hdf5::HDF5File>(file, false), tavri::ms::storage::hdf5::Hdf5Path());
    tavri::ms::pipeline::findpeaks::FindPeaksIndividual pipeline;
    setInputValue(storage->getSpectraGroups(), pipeline.spectraGroupInput_);
    setInputValue(std::shared_ptr<tavri::ms::Normalization>(), pipeline.normalizationInput_);
    setInputValue(std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>{storage->getRootRegion()},
                  pipeline.regionsInput_);
    setInputValue(std::shared_ptr<tavri::ms::algorithms::IPeakSelection>(
                      std::make_shared<tavri::ms::algorithms::PeakSelectionOMP>(100, 0.0)),
                  pipeline.selectionInput_);
    setInputValue(stride, pipeline.strideInput_);
    setInputValue(tavri::ms::MetaInformation(), pipeline.metaInformationInput_);
    setInputValue(std::string("Bench peaks"), pipeline.saveNameInput_);
    setInputValue(storage, pipeline.storageInput_);
    tavri::NoCallback callback;
    const double readBefore = tavri::bench::bytesReadMB();
    state.ResumeTiming();
    pipeline.run(callback);
    state.PauseTiming();
    readDuringRuns += tavri::bench::bytesReadMB() - readBefore;
    if (!pipeline.hasExecuted()) state.SkipWithError("the pipeline did not run");
    state.ResumeTiming();
  }
  sched_setaffinity(0, sizeof(all), &all);
  const double picked = static_cast<double>((kFindPeaksBenchSpots + stride - 1) / stride);
  state.counters["spectra/s"] = benchmark::Counter(picked * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
  state.counters["peak MB"] = tavri::bench::peakResidentMB();
  state.counters["peak growth MB"] = tavri::bench::peakResidentMB() - before;
  state.counters["read MB"] = readDuringRuns / static_cast<double>(state.iterations());
}

BENCHMARK(FindPeaksIndividualBench)
    ->ArgNames({"stride", "cores"})
    ->Args({16, 1})
    ->Args({16, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
