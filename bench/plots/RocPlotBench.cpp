// The ROC tab shown with 100 regions none of which gives a curve (all of them the same spots):
// the automatic choice tries every pair of the two boxes, 100 × 99 of them, before the hint
// stays. Aim: 500 ms. No outside reference: the choice among the tab's boxes is the program's
// own work.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/tavri_plots_bench --benchmark_filter=Roc
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/plots/PlotsBenchProject.h"
#include "src/ViewManager/Views/RocPlot/RocPlot.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"

namespace {

void RocTabShow100Regions(benchmark::State& state) {
  tavri::bench::PlotsBenchProject project(10000, 1);
  project.showImages(1);
  TavriLabModel& model = project.model();
  RocPlot plot;
  plot.setModel(&model);
  auto root = model.getStorage()->getRootRegion();
  std::vector<std::uint64_t> spots;
  for (std::uint64_t s = 0; s < 1000; ++s) spots.push_back(s * 7);
  ModelList<RegionModel>& regions = model.getRegions();
  regions.beginBulkChange();
  for (int r = 0; r < 100; ++r) {
    regions.add()->setRegion(root->createSubRegion("R" + std::to_string(r), tavri::ms::SpotList(spots)));
  }
  regions.endBulkChange();
  tavri::bench::PlotsBenchProject::settle();
  plot.resize(1280, 800);
  for (auto _ : state) {
    plot.show();
    state.PauseTiming();
    plot.hide();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  // Shown: the hint of regions that are subsets of each other, on the last pair tried.
  state.counters["hint"] = plot.findChild<QStackedWidget*>("stackedWidget")->currentIndex();
  state.SetLabel(plot.findChild<QLabel*>("hintLabel")->text().toStdString());
}
BENCHMARK(RocTabShow100Regions)->Unit(benchmark::kMillisecond);

}  // namespace
