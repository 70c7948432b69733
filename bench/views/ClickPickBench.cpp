// A click in the stack view picking the active spot among 10^5 spots (one raster of 400 x 250
// spots 10 µm apart, cells of 50 µm as the project builder gives them): the connector's
// nearest-spot search over the shown spots, with the spot-extent threshold kept per
// registration. ClickPickFirst measures the first click after the registrations changed, which
// also finds the threshold again. Aim: below 50 ms per click, so a click answers at once.
// Reference: bench/reference/click_pick.py, NumPy's nearest point among the same coordinates.
//   xvfb-run -a build/bench/tavri_view_bench --benchmark_filter=ClickPick
//   /usr/bin/python3 bench/reference/click_pick.py
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/SpatialViewModelConnector.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/ViewManager/Views/TileView.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

constexpr std::uint64_t kClickBenchWidth = 400;
constexpr std::uint64_t kClickBenchHeight = 250;

class ClickPickBenchScene {
public:
  ClickPickBenchScene() {
    ViewDataCache::instance().clear();
    const std::uint64_t spots = kClickBenchWidth * kClickBenchHeight;
    std::vector<tavri::test::SpotPlace> places(spots);
    std::vector<std::vector<float>> spectra(spots, std::vector<float>{1});
    for (std::uint64_t s = 0; s < spots; ++s) places[s] = {0, s % kClickBenchWidth, s / kClickBenchWidth};
    tavri::ms::TransformMatrix raster;
    raster(0, 0) = 10;
    raster(1, 1) = 10;
    model_.setStorage(tavri::test::buildProjectAt(folder_.filePath("click.tvl").toStdString(), {100}, spectra,
                                                  places, {raster}));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    connector_.setModel(&model_);
  }
  ~ClickPickBenchScene() {
    connector_.setModel(nullptr);
    model_.clear();
    model_.setStorage(nullptr);
  }

  // A click 3 µm from the spot in the middle of the raster.
  void click() {
    SpatialViewModelConnector::Point point(3);
    point(0) = 2003;
    point(1) = 1247;
    point(2) = 0;
    connector_.onClicked2d(point);
  }
  void forgetThreshold() {
    // What a project change does: the next click finds the threshold again.
    Q_EMIT model_.registrationsChanged(model_.getInitialRegistration());
  }
  TavriLabModel& model() { return model_; }

private:
  QTemporaryDir folder_;
  TavriLabModel model_{"Model", nullptr};
  StackView stackView_;
  TileView tileView_;
  SpatialViewModelConnector connector_{&stackView_, &tileView_, nullptr};
};

void ClickPick(benchmark::State& state) {
  ClickPickBenchScene scene;
  scene.click();
  for (auto _ : state) scene.click();
  state.SetLabel("spot " + std::to_string(scene.model().getActiveSpot()));
}
BENCHMARK(ClickPick)->Unit(benchmark::kMillisecond);

void ClickPickFirst(benchmark::State& state) {
  ClickPickBenchScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene.forgetThreshold();
    state.ResumeTiming();
    scene.click();
  }
}
BENCHMARK(ClickPickFirst)->Unit(benchmark::kMillisecond);

}  // namespace
