// The plot widget over 12 spectra of 10^5 samples at 1920 x 300 with the automatic y zoom on:
// zooming with the wheel, 30 notches in and 30 out (ms_per_step; aim: 30 ms or less), and the
// repaint while the mouse hovers, with the value indicator's nearest-point search and tool
// tip (aim: 5 ms or less). No reference: the aims are the program's own budget.
//   build/bench/tavri_gui_bench --benchmark_filter='Plotter'
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <memory>
#include <vector>

#include "Plotter/Plotter.h"
#include "Plotter/Spectrum.h"
#include "bench/graphics/SpectrumSignal.h"

namespace {

class PlotterBenchScene {
public:
  PlotterBenchScene() {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
    plotter = std::make_unique<Plotter>();
    plotter->resize(1920, 300);
    plotter->show();
    plotter->setAutoZoomY(true);
    boost::numeric::ublas::vector<double> mz;
    boost::numeric::ublas::vector<double> intensities;
    tavri::bench::spectrumSignal(100000, mz, intensities);
    for (int curve = 0; curve < 12; ++curve) {
      boost::numeric::ublas::vector<double> scaled = intensities * (1.0 + 0.1 * curve);
      curves.push_back(std::make_unique<Spectrum>(mz, scaled, nullptr));
      // Width 0, the program's default plot line width.
      curves.back()->pen = QPen(QColor::fromHsv(curve * 30, 255, 200), 0);
      plotter->addItem(curves.back().get());
    }
    plotter->fitToItems();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(plotter.get(), &enter);
  }

  void wheel(int delta, QPointF pos) {
    QWheelEvent event(pos, QPointF(plotter->mapToGlobal(pos.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plotter.get(), &event);
  }

  void move(QPoint pos) {
    QMouseEvent event(QEvent::MouseMove, pos, plotter->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plotter.get(), &event);
  }

  std::unique_ptr<Plotter> plotter;
  std::vector<std::unique_ptr<Spectrum>> curves;

private:
  int argc_ = 1;
  char arg0_[8] = "bench";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QApplication> application_;
};

PlotterBenchScene& plotterBenchScene() {
  static PlotterBenchScene scene;
  return scene;
}

void PlotterWheelZoom(benchmark::State& state) {
  PlotterBenchScene& scene = plotterBenchScene();
  scene.plotter->fitToItems();
  const QPointF at(1000, 150);
  for (auto _ : state) {
    for (int step = 0; step < 30; ++step) scene.wheel(120, at);
    for (int step = 0; step < 30; ++step) scene.wheel(-120, at);
  }
  state.counters["ms_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 60 / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlotterWheelZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlotterHoverRepaint(benchmark::State& state) {
  PlotterBenchScene& scene = plotterBenchScene();
  scene.plotter->fitToItems();
  QImage target(scene.plotter->size(), QImage::Format_ARGB32_Premultiplied);
  int x = 100;
  for (auto _ : state) {
    x = x >= 1900 ? 100 : x + 37;
    scene.move(QPoint(x, 150));
    scene.plotter->render(&target);
  }
}
BENCHMARK(PlotterHoverRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
