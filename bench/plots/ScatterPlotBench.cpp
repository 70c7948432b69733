// The scatter of the m/z correlation plot with 10^5 points in the colours of 100 regions, a
// tool tip each and the 100 regions' confidence ellipses, at 1280 × 800 on the X server of the
// run (Mesa's llvmpipe under Xvfb). ScatterRedraw: points, line and ellipses rebuilt and the
// frame finished; aim 1 s. ScatterSelectAll: a box around every point dragged with the left
// button and the selection read back (aim 200 ms), and the same with the frame that marks the
// selected points finished. Reference: bench/reference/scatter_chart.py
// (VTK's own XY chart from Python with the same plots).
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/tavri_plots_bench --benchmark_filter=Scatter
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkCommand.h>
#include <vtkContextTransform.h>
#include <vtkChartXY.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform2D.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/plots/ChartBenchInput.h"
#include "src/VtkExtensions/Plots/ScatterPlot2D.h"

namespace {

constexpr std::size_t kScatterBenchPoints = 100000;
constexpr std::size_t kScatterBenchRegions = 100;

class ScatterBenchScene {
public:
  ScatterBenchScene() {
    std::vector<double> x(kScatterBenchPoints);
    std::vector<double> y(kScatterBenchPoints);
    std::vector<QColor> colors(kScatterBenchPoints);
    std::vector<std::string> descriptions(kScatterBenchPoints);
    std::vector<std::vector<double>> regionX(kScatterBenchRegions);
    std::vector<std::vector<double>> regionY(kScatterBenchRegions);
    for (std::size_t p = 0; p < kScatterBenchPoints; ++p) {
      const std::size_t region = p % kScatterBenchRegions;
      x[p] = static_cast<double>((p * 2654435761u) % 1000) + static_cast<double>(region);
      y[p] = 0.5 * x[p] + static_cast<double>((p * 40503u) % 300);
      colors[p] = QColor::fromHsv(static_cast<int>(region * 359 / kScatterBenchRegions), 255, 200);
      descriptions[p] = "Spectrum index: " + std::to_string(p + 1) + "\nx-intensity: " + std::to_string(x[p]) +
                        "\ny-intensity: " + std::to_string(y[p]);
      regionX[region].push_back(x[p]);
      regionY[region].push_back(y[p]);
    }
    plot_.resize(1280, 800);
    plot_.show();
    QApplication::processEvents();
    plot_.setData(x, y);
    plot_.setLine({0, 0}, {1100, 700}, "Line of best fit");
    plot_.setDescriptions(descriptions);
    plot_.setColors(colors);
    for (std::size_t r = 0; r < kScatterBenchRegions; ++r) {
      plot_.addErrorEllipse(regionX[r], regionY[r], 2, QString("for R%1").arg(r), colors[r]);
    }
    plot_.drawEllipses();
  }

  void redraw() {
    plot_.redraw();
    plot_.drawEllipses();
    plot_.getRenderWidget()->renderWindow()->WaitForCompletion();
  }

  std::size_t selectAll(bool shown) {
    auto* chart = static_cast<vtkChartXY*>(plot_.getChart());
    tavri::bench::chartBenchSelectBox(*chart, *plot_.getInteractor(), {-20, -20}, {1140, 860});
    const std::size_t selected = plot_.getSelectedIndices().size();
    if (shown) {
      // The selected points as the user sees them marked.
      plot_.getRenderWidget()->renderWindow()->Render();
      plot_.getRenderWidget()->renderWindow()->WaitForCompletion();
    }
    return selected;
  }

  // Zoomed out once about the middle, so that a box can start beyond every point.
  void zoomOut() {
    tavri::bench::chartBenchZoomOut(*static_cast<vtkChartXY*>(plot_.getChart()), *plot_.getInteractor(), 550, 400, 1);
    plot_.getRenderWidget()->renderWindow()->Render();
  }

private:
  ScatterPlot2D plot_;
};

void ScatterRedraw(benchmark::State& state) {
  ScatterBenchScene scene;
  scene.redraw();
  for (auto _ : state) scene.redraw();
}
BENCHMARK(ScatterRedraw)->Unit(benchmark::kMillisecond);

void ScatterSelectAll(benchmark::State& state) {
  ScatterBenchScene scene;
  scene.zoomOut();
  const bool shown = state.range(0) != 0;
  std::size_t selected = scene.selectAll(shown);
  for (auto _ : state) selected = scene.selectAll(shown);
  state.counters["selected"] = static_cast<double>(selected);
  state.SetLabel(shown ? "and the frame with the marked points" : "read back");
}
BENCHMARK(ScatterSelectAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
