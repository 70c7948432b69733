// The import wizard's sequence view with 4 data sets, each an image of 4000 x 4000 pixels and a
// region of 1000 polygons, tiled 2 x 2 in a 1000 x 700 view: one frame of a drag, the mouse move
// with the left button held and the repaint of the view (ms_per_frame; aim: 30 ms or less).
// No reference: the aim is the program's own budget.
// Beside it, adding an imzML data set of 10^5 spectra on the wizard's sources page: parsing,
// building the source and the checks, which read one spectrum (seconds; no aim given).
//   build/bench/tavri_gui_bench --benchmark_filter='SequenceView|SourcesPage'
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "Common/ZoomableGraphicsView.h"
#include "Importer/ImporterModel.h"
#include "Importer/ProjectTreeModel.h"
#include "Importer/SequenceItem.h"
#include "Importer/SequenceView.h"
#include "Importer/SourcesPage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/importer/Importer.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/MemorySource.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"

namespace {

using tavri::ms::importer::SourceId;

constexpr int sequenceViewBenchImageSize = 4000;
constexpr int sequenceViewBenchPolygons = 1000;

std::vector<char> sequenceViewBenchPng(int hue) {
  QImage image(sequenceViewBenchImageSize, sequenceViewBenchImageSize, QImage::Format_RGB32);
  image.fill(QColor::fromHsv(hue, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// 1000 squares of 60 µm on a grid of 100 µm inside the image's 4000 µm.
tavri::ms::PolygonSet sequenceViewBenchOutline() {
  tavri::ms::PolygonSet outline;
  for (int i = 0; i < sequenceViewBenchPolygons; ++i) {
    const double x = 100.0 * (i % 38) + 50.0;
    const double y = 100.0 * (i / 38) + 50.0;
    outline.addPolygon({{x, y}, {x + 60, y}, {x + 60, y + 60}, {x, y + 60}});
  }
  return outline;
}

class SequenceViewBenchScene {
  // First, so that the application outlives the widgets.
  int argc_ = 1;
  char arg0_[16] = "bench";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QApplication> application_;

public:
  SequenceViewBenchScene() {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
    view = std::make_unique<SequenceView>();
    view->resize(1000, 700);
    view->show();
    for (int k = 0; k < 4; ++k) {
      auto source = std::make_unique<tavri::ms::importer::test::MemorySource>(
          std::map<tavri::ms::importer::SpotId, tavri::ms::importer::ImportedSpectrum>{}, true, "bench");
      auto region = std::make_shared<tavri::ms::importer::Region>("spots", sequenceViewBenchOutline(),
                                                                  std::vector<std::shared_ptr<tavri::ms::importer::Region>>{});
      region->setColor("#ff8000");
      source->getRegions().push_back(region);
      source->addOpticalImage(tavri::ms::importer::SourceOpticalImage(
          "scan", tavri::ms::TransformMatrix(), tavri::ms::ImageRecord{sequenceViewBenchPng(80 * k), "PNG"}));
      ids.push_back(importer.addSource(std::move(source)));
      view->addSource(&importer, ids.back());
    }
    viewport = view->getGraphicsView()->viewport();
    // Inside the first square of the first data set, where the item can be grabbed.
    start = view->getGraphicsView()->mapFromScene(view->getItem(ids[0])->mapToScene(QPointF(80, 80)));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
  }

  ~SequenceViewBenchScene() { QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start); }

  void dragTo(QPoint to) {
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The frame the user sees: the whole view drawn anew.
    QPainter painter(&frame);
    view->getGraphicsView()->render(&painter);
  }

  QImage frame{1000, 700, QImage::Format_ARGB32_Premultiplied};

  tavri::ms::importer::Importer importer;
  std::unique_ptr<SequenceView> view;
  std::vector<SourceId> ids;
  QWidget* viewport = nullptr;
  QPoint start;
};

void SequenceViewDragFrame(benchmark::State& state) {
  SequenceViewBenchScene scene;
  int step = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    // Back and forth over 20 pixels, so the data set stays where it overlaps its neighbours.
    const int offset = (step % 40) < 20 ? step % 20 : 20 - step % 20;
    const auto begin = std::chrono::steady_clock::now();
    scene.dragTo(scene.start + QPoint(offset, offset));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ++step;
  }
  if (scene.importer.getSourceTransform(scene.ids[0])(0, 3) == 0.0 && step % 40 != 0) {
    state.SkipWithError("the data set did not follow the mouse");
  }
  state.counters["ms_per_frame"] = 1000.0 * seconds / static_cast<double>(step);
}
BENCHMARK(SequenceViewDragFrame)->Unit(benchmark::kMillisecond)->Iterations(100);

void SourcesPageAddImzml(benchmark::State& state) {
  SequenceViewBenchScene scene;  // the application object
  tavri::test::TempDir dir;
  // 10^5 spectra of 5 values on a raster of 400 x 250, pixel size 20.
  tavri::test::ImzMlFixture fixture(dir.path().string(), "large");
  fixture.withScanSettingsParams(
      R"(<cvParam cvRef="IMS" accession="IMS:1000042" name="max count of pixels x" value="400"/>)"
      R"(<cvParam cvRef="IMS" accession="IMS:1000043" name="max count of pixels y" value="250"/>)"
      R"(<cvParam cvRef="IMS" accession="IMS:1000046" name="pixel size x" value="20"/>)"
      R"(<cvParam cvRef="IMS" accession="IMS:1000047" name="pixel size y" value="20"/>)");
  auto& spectra = fixture.spectra();
  spectra.clear();
  for (std::uint64_t k = 0; k < 100000; ++k) {
    spectra.push_back({{100, 125, 150, 175, 200}, {1, 0, 2, 0, 1}, 1 + k % 400, 1 + k / 400, 4.0});
  }
  const QString file = QString::fromStdString(fixture.write());
  double seconds = 0.0;
  int runs = 0;
  for (auto _ : state) {
    auto model = std::make_shared<ImporterModel>();
    model->setProjectType(0);
    SourcesPage page(model, nullptr);
    const auto begin = std::chrono::steady_clock::now();
    page.addSource(QStringList{file});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ++runs;
    if (page.getTreeModel().rowCount() != 1) state.SkipWithError("the data set was not added");
  }
  state.counters["seconds"] = seconds / runs;
}
BENCHMARK(SourcesPageAddImzml)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
