// The spectrum view's end of a bulk change of the region list: 20 regions whose mean spectra of
// 10^6 samples (with variances) were announced during the bulk change get their curves,
// resolution trees and gel bands at its end, under the "Preparing spectra" progress dialog.
// Reported in seconds per end. Reference: reference/spectrum_view_bulk_end.py (NumPy building
// the min/max pyramids of the same means and their standard-deviation bands).
//   build/bench/tavri_gui_bench --benchmark_filter='SpectrumView'
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/graphics/SpectrumSignal.h"
#include "bench/gui/BenchApplication.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Plotter/ModelConnectedPlotter.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

constexpr int kSpectrumViewBenchRegions = 20;
constexpr std::size_t kSpectrumViewBenchSamples = 1000000;

class SpectrumViewBenchScene {
public:
  SpectrumViewBenchScene() {
    const std::filesystem::path folder = tavri::bench::benchFolder() / "tavri-spectrum-view-bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "small.tvl";
    std::filesystem::remove(file);
    // The mean and skyline curves are built only while a project is open; its own spectra do not matter.
    model.setStorage(tavri::test::buildProject(file.string(), {100, 101, 102}, {{1, 2, 3}, {3, 2, 1}}));
    model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
    view = std::make_unique<ModelConnectedPlotter>();
    view->resize(1920, 300);
    view->show();
    view->setModel(&model);

    boost::numeric::ublas::vector<double> mz;
    boost::numeric::ublas::vector<double> intensities;
    tavri::bench::spectrumSignal(kSpectrumViewBenchSamples, mz, intensities);
    const boost::numeric::ublas::vector<double> variances = intensities * 0.25;
    for (int i = 0; i < kSpectrumViewBenchRegions; ++i) {
      auto* region = static_cast<RegionModel*>(model.getRegions().add());
      region->getMeanSpectrumModel().setSpectrum("Mean", mz, intensities * (1.0 + 0.05 * i), variances);
      regions.push_back(region);
    }
  }

  tavri::bench::BenchApplication application;
  TavriLabModel model{"Model", nullptr};
  std::unique_ptr<ModelConnectedPlotter> view;
  std::vector<RegionModel*> regions;
};

void SpectrumViewBulkEnd20Means(benchmark::State& state) {
  SpectrumViewBenchScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene.model.getRegions().beginBulkChange();
    for (RegionModel* region : scene.regions) Q_EMIT region->getMeanSpectrumModel().dataChanged();
    state.ResumeTiming();
    scene.model.getRegions().endBulkChange();
  }
  state.counters["regions"] = kSpectrumViewBenchRegions;
  state.counters["samples"] = static_cast<double>(kSpectrumViewBenchSamples);
}
BENCHMARK(SpectrumViewBulkEnd20Means)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace
