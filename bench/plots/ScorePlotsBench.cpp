// The score plots of the scores and loadings tab with 10^5 spots and 100 shown regions of 1000
// spots each, at 1280 × 800 on the X server of the run (Mesa's llvmpipe under Xvfb).
// Scores2DRender and Scores3DRender: the scores drawn and the frame finished; aim 1 s.
// Scores2DSelectAll: a box around every point dragged with the left button and the selection
// read back; aim 200 ms. Scores2DByRegion and Scores3DByRegion: the scores coloured by the 100
// regions and the frame finished; aim 500 ms. Reference: bench/reference/score_plots.py (VTK's
// own chart and point cloud from Python with the same points).
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/tavri_plots_bench --benchmark_filter=Scores
#include <benchmark/benchmark.h>

#include <QApplication>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkChartXY.h>
#include <vtkCommand.h>
#include <vtkContextTransform.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform2D.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/plots/ChartBenchInput.h"
#include "bench/plots/PlotsBenchProject.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot3D.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpotList.h"

namespace {

constexpr std::uint64_t kScoresBenchSpots = 100000;
constexpr std::uint64_t kScoresBenchRegions = 100;

// Spot s, component c: integer patterns the reference computes alike.
double scoresBenchScore(std::uint64_t s, std::uint64_t c) {
  return static_cast<double>((s * (c + 3) * 2654435761u) % 1000) + static_cast<double>(s % kScoresBenchRegions);
}

class ScoresBenchScene {
public:
  ScoresBenchScene() : project_(kScoresBenchSpots, 2) {
    auto storage = project_.model().getStorage();
    const auto axis = storage->addSamplePositions(tavri::ms::ObjectName("Axis"), {100, 101});
    tavri::ms::StorageMatrix scores(3, kScoresBenchSpots);
    std::vector<std::uint64_t> spots(kScoresBenchSpots);
    for (std::uint64_t s = 0; s < kScoresBenchSpots; ++s) {
      spots[s] = s;
      for (std::uint64_t c = 0; c < 3; ++c) scores(c, s) = scoresBenchScore(s, c);
    }
    tavri::ms::StorageMatrix loadings(2, 3);
    for (std::size_t r = 0; r < 2; ++r) {
      for (std::size_t c = 0; c < 3; ++c) loadings(r, c) = static_cast<double>(r + c);
    }
    auto pca = storage->addPca(*axis, tavri::ms::ObjectName("PCA"), loadings, scores, {}, {3, 2, 1}, {}, {}, {},
                               spots, nullptr, 0, 0);
    // Region r: the spots s with s % 100 == r.
    for (std::uint64_t r = 0; r < kScoresBenchRegions; ++r) {
      std::vector<std::uint64_t> members;
      for (std::uint64_t s = r; s < kScoresBenchSpots; s += kScoresBenchRegions) members.push_back(s);
      auto region = storage->getRootRegion()->createSubRegion("R" + std::to_string(r), tavri::ms::SpotList(members));
      region->setColor(QColor::fromHsv(static_cast<int>(r * 359 / kScoresBenchRegions), 255, 200).name().toStdString());
      project_.model().getRegions().add()->setRegion(region);
    }
    tavri::bench::PlotsBenchProject::settle();
    ComponentAnalysisModel& analysis = project_.model().getComponentAnalysisModel();
    analysis.setComponentAnalysis(pca);
    for (QWidget* plot : {static_cast<QWidget*>(&plot2d_), static_cast<QWidget*>(&plot3d_)}) {
      plot->resize(1280, 800);
      plot->show();
    }
    plot2d_.setModel(&analysis);
    plot3d_.setModel(&analysis);
    QApplication::processEvents();
  }

  void draw2d(ScoreLoadingMode mode) {
    plot2d_.setComponents(0, 1, mode, 0);
    plot2d_.getRenderWidget()->renderWindow()->WaitForCompletion();
  }
  void draw3d(ScoreLoadingMode mode) {
    plot3d_.setComponents(0, 1, 2, mode);
    vtkRenderWindow* window = plot3d_.getRenderWidget()->renderWindow();
    window->Render();
    window->WaitForCompletion();
  }

  std::size_t selectAll() {
    auto* chart = static_cast<vtkChartXY*>(plot2d_.getChart());
    tavri::bench::chartBenchSelectBox(*chart, *plot2d_.getInteractor(), {-20, -20}, {1120, 1120});
    return plot2d_.getSelectedRows().size();
  }

  // Zoomed out about the middle, so that a box can start beyond every point.
  void zoomOut() {
    tavri::bench::chartBenchZoomOut(*static_cast<vtkChartXY*>(plot2d_.getChart()), *plot2d_.getInteractor(), 550, 550, 2);
    plot2d_.getRenderWidget()->renderWindow()->Render();
  }

private:
  tavri::bench::PlotsBenchProject project_;
  ScoreLoadingPlot plot2d_;
  ScoreLoadingPlot3D plot3d_;
};


void Scores2DRender(benchmark::State& state) {
  ScoresBenchScene scene;
  for (auto _ : state) scene.draw2d(SCORES);
}
BENCHMARK(Scores2DRender)->Unit(benchmark::kMillisecond);

void Scores2DByRegion(benchmark::State& state) {
  ScoresBenchScene scene;
  for (auto _ : state) scene.draw2d(SCORES_BY_REGION);
}
BENCHMARK(Scores2DByRegion)->Unit(benchmark::kMillisecond);

void Scores2DSelectAll(benchmark::State& state) {
  ScoresBenchScene scene;
  scene.draw2d(SCORES);
  scene.zoomOut();
  std::size_t selected = 0;
  for (auto _ : state) selected = scene.selectAll();
  state.counters["selected"] = static_cast<double>(selected);
  if (selected != kScoresBenchSpots) state.SkipWithError("not every point was selected");
}
BENCHMARK(Scores2DSelectAll)->Unit(benchmark::kMillisecond);

void Scores3DRender(benchmark::State& state) {
  ScoresBenchScene scene;
  for (auto _ : state) scene.draw3d(SCORES);
}
BENCHMARK(Scores3DRender)->Unit(benchmark::kMillisecond);

void Scores3DByRegion(benchmark::State& state) {
  ScoresBenchScene scene;
  for (auto _ : state) scene.draw3d(SCORES_BY_REGION);
}
BENCHMARK(Scores3DByRegion)->Unit(benchmark::kMillisecond);

}  // namespace
