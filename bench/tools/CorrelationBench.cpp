// The correlation tool's spot form over every spot of a project of 10^5 spots × 10^4 bins, one
// coefficient per bin, beside the plain read pass of the same project in blocks of 16 spots (the
// loop of ProjectReadAllSpectra in the storage benchmark). Target: spectra_per_s of the
// correlation within 20 % of the read pass.
//
// It reads the project of the peak-finding benchmark (TAVRI_BENCH_FOLDER, default the system's
// temporary folder, tavri-findpeaks-100000x10000.tvl; build it there with
// build/bench/tavri_findpeaks_bench first, or name another with TAVRI_BENCH_CORRELATION_PROJECT),
// opened read-only: the run is told to stop before it stores, so the project stays unchanged.
// bench/reference/correlation.py times h5py and NumPy reading the same project and summing alike.

#include <boost/numeric/interval.hpp>
#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/tools/ToolCorrelation.h"

namespace {

using tavri::ms::storage::hdf5::HDF5File;

std::string correlationBenchProject() {
  if (const char* named = std::getenv("TAVRI_BENCH_CORRELATION_PROJECT")) return named;
  return (tavri::bench::benchFolder() / "tavri-findpeaks-100000x10000.tvl").string();
}

std::shared_ptr<tavri::ms::IStorage> correlationBenchOpen(benchmark::State& state) {
  const std::string file = correlationBenchProject();
  if (!std::filesystem::exists(file)) {
    state.SkipWithError(("no project " + file).c_str());
    return nullptr;
  }
  return tavri::ms::storage::hdf5::HDF5Storage::create(std::make_shared<HDF5File>(file, HDF5File::Access::ReadOnly),
                                                       tavri::ms::storage::hdf5::Hdf5Path());
}

// Goes on through every step and stops the run before it stores.
class CorrelationBenchCallback : public tavri::Callback {
 public:
  bool progress(double) override { return false; }
  void status(std::uint64_t, std::uint64_t, const std::string&) override {}
  void warning(const std::string&) override {}
  void finished() override {}
  bool isCancelled() override { return true; }

 protected:
  void onError(const std::string&) override {}
};

void correlationBenchRate(benchmark::State& state, std::uint64_t spectra, std::uint64_t bins) {
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(spectra), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(std::to_string(spectra) + " x " + std::to_string(bins));
}

void CorrelationReadAllSpectra(benchmark::State& state) {
  const auto storage = correlationBenchOpen(state);
  if (!storage) return;
  const auto group = storage->getSpectraGroups();
  const std::uint64_t spectra = group->getSpots().size();
  tavri::ms::ColumnMajorIntensityBlock block;
  for (auto _ : state) {
    for (std::uint64_t first = 0; first < spectra; first += 16) {
      group->getSpectra(block, first, std::min(first + 15, spectra - 1));
      benchmark::DoNotOptimize(block.data().begin());
    }
  }
  correlationBenchRate(state, spectra, block.size1());
}
BENCHMARK(CorrelationReadAllSpectra)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Class spots: the rows of 400 spots with an even row number.
void CorrelationSpotForm(benchmark::State& state) {
  const auto storage = correlationBenchOpen(state);
  if (!storage) return;
  const auto group = storage->getSpectraGroups();
  const auto spots = group->getSpots();
  std::vector<std::uint64_t> classSpots;
  for (const std::uint64_t spot : spots) {
    if ((spot / 400) % 2 == 0) classSpots.push_back(spot);
  }
  std::vector<double> axis;
  group->getGlobalMassAxis()->getPositions(axis);
  const double width = axis.size() > 1 ? axis[1] - axis[0] : 1.0;
  for (auto _ : state) {
    tavri::ms::tools::ToolCorrelation tool(storage, group, nullptr, {storage->getRootRegion()},
                                           tavri::ms::SpotList(classSpots),
                                           tavri::ms::Quantity(width, tavri::ms::QuantityUnit::DALTON),
                                           tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM, "Bench", {});
    CorrelationBenchCallback callback;
    benchmark::DoNotOptimize(tool.run(callback));
  }
  correlationBenchRate(state, spots.size(), axis.size());
}
BENCHMARK(CorrelationSpotForm)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
