// The intensity box plot of 3 m/z images over 3 regions of 10^5 spots each (9 boxes, 9 · 10^5
// points) in a 1280 x 800 window on the X server of scripts/with-display.sh:
//   BoxplotRepaint: one repaint of the plot as it stands (aim: 100 ms or less; the points inside
//     the quantiles are pictures of their boxes, not items; items counts what the scene holds);
//   BoxplotZoomRepaint: one wheel step in or out and the repaint at the new scale, where every
//     box draws its cloud anew (the same aim);
//   BoxplotIntensityChange: an m/z image's intensities change (divided anew by the normalisation
//     factors), the plot sorts its three boxes again, builds the scene and repaints (aim: 300 ms
//     or less).
// Argument 0: the central model's quantiles 0.05 and 0.95 (10 % of the points outside, as
// selectable items); 1: 0.0 and 0.99, the settings' default.
// Reference: bench/reference/boxplot.py (NumPy and SciPy: the same intensities sorted into the
// same statistics, and the same count of dots splatted into a picture of the same size).
//   scripts/with-display.sh build/bench/tavri_gui_bench --benchmark_filter='Boxplot'
//   /usr/bin/python3 bench/reference/boxplot.py
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "Common/tasks/TaskProcessor.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotGraphView.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotModel.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

constexpr std::uint64_t kBoxplotBenchPerRegion = 100000;
constexpr std::uint64_t kBoxplotBenchWidth = 600;

// The intensity of spot s in bin b, the same integer hash as the reference script's: spread
// evenly over 0 ... 1000.
float boxplotBenchIntensity(std::uint64_t s, std::uint64_t b) {
  return static_cast<float>(((s * 2654435761ull + b * 40503ull + 12345ull) % 1000003ull) / 1000.0);
}

class BoxplotBenchScene {
public:
  BoxplotBenchScene(double lower, double upper) {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
    const std::uint64_t spots = 3 * kBoxplotBenchPerRegion;
    std::vector<tavri::test::SpotPlace> places(spots);
    std::vector<std::vector<float>> spectra(spots);
    for (std::uint64_t s = 0; s < spots; ++s) {
      places[s] = {0, s % kBoxplotBenchWidth, s / kBoxplotBenchWidth};
      spectra[s] = {boxplotBenchIntensity(s, 0), boxplotBenchIntensity(s, 1), boxplotBenchIntensity(s, 2)};
    }
    model_.setStorage(tavri::test::buildProjectAt(folder_.filePath("boxplot.tvl").toStdString(), {100, 200, 300},
                                                  spectra, places, {tavri::ms::TransformMatrix()}));
    model_.setQuantiles(lower, upper);
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    auto& images = model_.getSpectraGroupModel().getMzImageModels();
    for (int i = 0; i < 3; ++i) {
      MzImageModel* image = i == 0 ? images.at(0) : images.add();
      image->setMzRange({MzImageModel::Interval(99.0 + 100 * i, 101.0 + 100 * i)});
    }
    auto storage = model_.getStorage();
    const double rows = static_cast<double>(kBoxplotBenchPerRegion / kBoxplotBenchWidth);
    for (std::uint64_t r = 0; r < 3; ++r) {
      std::vector<std::uint64_t> members;
      for (std::uint64_t s = r * kBoxplotBenchPerRegion; s < (r + 1) * kBoxplotBenchPerRegion; ++s) members.push_back(s);
      tavri::ms::PolygonSet outline;
      const double y0 = rows * static_cast<double>(r) - 0.5;
      outline.addPolygon({{-0.5, y0}, {kBoxplotBenchWidth - 0.5, y0}, {kBoxplotBenchWidth - 0.5, y0 + rows + 1},
                          {-0.5, y0 + rows + 1}});
      model_.getRegions().add()->setRegion(storage->addRegion(
          *storage->getRootRegion(), tavri::ms::ObjectName("R" + std::to_string(r)), members, outline));
    }
    // The regions' mean spectra are made in the background: done before anything is timed.
    TaskProcessor& tasks = TaskProcessor::instance();
    while (tasks.hasCurrentTask() || tasks.getQueuedTaskCount() > 0) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QApplication::processEvents();
    boxplotModel_ = std::make_unique<BoxplotModel>(&model_, 0.0, 0.99, nullptr);
    plot_ = std::make_unique<BoxplotWidget>();
    plot_->setModel(&model_, boxplotModel_.get());
    plot_->resize(1280, 800);
    plot_->show();
    (void)QTest::qWaitForWindowExposed(plot_.get());
    repaint();
  }
  ~BoxplotBenchScene() {
    plot_.reset();
    boxplotModel_.reset();
    model_.clear();
    model_.setStorage(nullptr);
  }

  void repaint() { plot_->getView()->viewport()->repaint(); }
  // One wheel step at the middle of the plot, in (up) or out.
  void wheel(bool up) {
    QWidget* viewport = plot_->getView()->viewport();
    const QPointF at = viewport->rect().center();
    QWheelEvent event(at, viewport->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  }
  MzImageModel& image() { return *model_.getSpectraGroupModel().getMzImageModels().at(0); }
  std::size_t items() const { return static_cast<std::size_t>(plot_->getView()->scene()->items().size()); }
  std::size_t rows() const { return plot_->getRows().size(); }

private:
  int argc_ = 1;
  char arg0_[8] = "bench";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QApplication> application_;
  QTemporaryDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::unique_ptr<BoxplotModel> boxplotModel_;
  std::unique_ptr<BoxplotWidget> plot_;
};

double boxplotBenchLower(benchmark::State& state) { return state.range(0) == 0 ? 0.05 : 0.0; }
double boxplotBenchUpper(benchmark::State& state) { return state.range(0) == 0 ? 0.95 : 0.99; }

void BoxplotRepaint(benchmark::State& state) {
  BoxplotBenchScene scene(boxplotBenchLower(state), boxplotBenchUpper(state));
  for (auto _ : state) scene.repaint();
  state.counters["items"] = static_cast<double>(scene.items());
  state.counters["rows"] = static_cast<double>(scene.rows());
  state.SetLabel(state.range(0) == 0 ? "quantiles 0.05, 0.95" : "quantiles 0.0, 0.99");
}
BENCHMARK(BoxplotRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BoxplotZoomRepaint(benchmark::State& state) {
  BoxplotBenchScene scene(boxplotBenchLower(state), boxplotBenchUpper(state));
  bool up = true;
  for (auto _ : state) {
    scene.wheel(up);
    scene.repaint();
    up = !up;
  }
  state.counters["items"] = static_cast<double>(scene.items());
  state.SetLabel(state.range(0) == 0 ? "quantiles 0.05, 0.95" : "quantiles 0.0, 0.99");
}
BENCHMARK(BoxplotZoomRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BoxplotIntensityChange(benchmark::State& state) {
  BoxplotBenchScene scene(boxplotBenchLower(state), boxplotBenchUpper(state));
  for (auto _ : state) {
    scene.image().updateNormalization();
    scene.repaint();
  }
  state.counters["items"] = static_cast<double>(scene.items());
  state.SetLabel(state.range(0) == 0 ? "quantiles 0.05, 0.95" : "quantiles 0.0, 0.99");
}
BENCHMARK(BoxplotIntensityChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
