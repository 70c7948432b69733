// The stack view's frame: an ion image of one raster of 10^5 spots (400 x 250) under 20 region
// outlines, with the scale bar, in a 1280 x 800 view, rendered on the X server of the run
// (Mesa llvmpipe under Xvfb) until the frame is complete. Aim: an interactive frame, below
// 40 ms (25 frames per second). Borders only, and borders with the regions' fillings.
// Reference: bench/reference/stack_view_frame.py renders the same image and outlines with VTK's
// own pipeline (python3-vtk9), the floor of what any VTK view can reach here.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/tavri_view_bench
//   xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/reference/stack_view_frame.py
#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>

#include <QApplication>
#include <QTemporaryDir>
#include <QVTKOpenGLNativeWidget.h>

#include <vtkRenderWindow.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

constexpr std::uint64_t kStackBenchWidth = 400;
constexpr std::uint64_t kStackBenchHeight = 250;
constexpr std::uint64_t kStackBenchRegions = 20;

// A view that hands out its render window.
class StackBenchView : public StackView {
public:
  vtkRenderWindow* window() const { return renderWidget_->renderWindow(); }
};

// The raster of the benchmarks' projects: 400 x 250 spots 10 µm apart, spot s with the
// intensities spectrum(s) over the mass axis.
std::shared_ptr<tavri::ms::IStorage> stackViewBenchProject(const QTemporaryDir& folder,
                                                           const std::vector<double>& massAxis,
                                                           const std::function<std::vector<float>(std::uint64_t)>& spectrum) {
  const std::uint64_t spots = kStackBenchWidth * kStackBenchHeight;
  std::vector<tavri::test::SpotPlace> places(spots);
  std::vector<std::vector<float>> spectra(spots);
  for (std::uint64_t s = 0; s < spots; ++s) {
    places[s] = {0, s % kStackBenchWidth, s / kStackBenchWidth};
    spectra[s] = spectrum(s);
  }
  tavri::ms::TransformMatrix raster;
  raster(0, 0) = 10;
  raster(1, 1) = 10;
  return tavri::test::buildProjectAt(folder.filePath("view.tvl").toStdString(), massAxis, spectra, places, {raster});
}

// The project (spots 10 µm apart, intensities in a ramp) with its ion image and 20 regions in
// bands of columns, shown in a stack view on screen.
class StackViewBenchScene {
public:
  explicit StackViewBenchScene(bool fillings) {
    ViewDataCache::instance().clear();
    model_.setStorage(stackViewBenchProject(folder_, {100}, [](std::uint64_t s) {
      return std::vector<float>{static_cast<float>(s % 977)};
    }));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    MzImageModel& ion = *model_.getSpectraGroupModel().getMzImageModels().at(0);
    items_.push_back(std::make_unique<MzViewItem>(&ion, &model_, false));
    ion.setMzRange({MzImageModel::Interval(99, 101)});
    items_.back()->setVisible(true);

    auto storage = model_.getStorage();
    const std::uint64_t band = kStackBenchWidth / kStackBenchRegions;
    const std::uint64_t spots = kStackBenchWidth * kStackBenchHeight;
    for (std::uint64_t r = 0; r < kStackBenchRegions; ++r) {
      std::vector<std::uint64_t> members;
      for (std::uint64_t s = 0; s < spots; ++s)
        if ((s % kStackBenchWidth) / band == r) members.push_back(s);
      const double x0 = 10.0 * static_cast<double>(r * band) - 5, x1 = x0 + 10.0 * static_cast<double>(band);
      const double y1 = 10.0 * static_cast<double>(kStackBenchHeight) - 5;
      tavri::ms::PolygonSet outline;
      outline.addPolygon({{x0, -5}, {x1, -5}, {x1, y1}, {x0, y1}});
      auto region = storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName("R" + std::to_string(r)),
                                       members, outline);
      region->setColor(r % 2 ? "#ff00ff" : "#00ffff");
      regionModels_.push_back(std::make_unique<TemporaryRegionModel>("Region", &model_));
      auto item = std::make_unique<RegionViewItem>(regionModels_.back().get(), false, false, &model_);
      regionModels_.back()->setRegion(region);
      item->setInnerVisible(fillings);
      item->setVisible(true);
      items_.push_back(std::move(item));
    }
    view_.resize(1280, 800 + 40);
    view_.show();
    QApplication::processEvents();
    view_.setItems(items_);
  }
  ~StackViewBenchScene() {
    model_.clear();
    model_.setStorage(nullptr);
  }

  // One frame, finished.
  void frame() {
    view_.window()->Render();
    view_.window()->WaitForCompletion();
  }

private:
  QTemporaryDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::deque<std::unique_ptr<TemporaryRegionModel>> regionModels_;
  StackView::Items items_;
  StackBenchView view_;
};

void StackViewFrame(benchmark::State& state) {
  StackViewBenchScene scene(state.range(0) != 0);
  scene.frame();
  for (auto _ : state) scene.frame();
  state.SetLabel(state.range(0) != 0 ? "borders and fillings" : "borders");
}
BENCHMARK(StackViewFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A new ion image in the stack view with its colour bar, at the program's view size (661 x 406):
// the m/z changes between two bins whose intensities span different ranges, so the image, the
// colour bar's range and its title change at every step; the read, the item's rebuild and the
// finished frame. The GUI thread's share is the benchmark's CPU time.
class StackViewNewImageScene {
public:
  StackViewNewImageScene() {
    ViewDataCache::instance().clear();
    model_.setStorage(stackViewBenchProject(folder_, {100, 200}, [](std::uint64_t s) {
      return std::vector<float>{static_cast<float>(s % 977), static_cast<float>(3 * (s % 311) + 7)};
    }));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    ion_ = model_.getSpectraGroupModel().getMzImageModels().getCurrentModel();
    items_.push_back(std::make_unique<MzViewItem>(ion_, &model_, false));
    ion_->setMzRange({MzImageModel::Interval(99, 101)});
    items_.back()->setVisible(true);
    colorbar_.setSpectraGroupModel(&model_.getSpectraGroupModel());
    view_.resize(661, 406 + 40);
    view_.show();
    QApplication::processEvents();
    view_.setColorbar(&colorbar_);
    view_.setItems(items_);
  }
  ~StackViewNewImageScene() {
    view_.setColorbar(nullptr);
    model_.clear();
    model_.setStorage(nullptr);
  }

  // The other bin's image, drawn and finished.
  void nextImage() {
    mz_ = mz_ == 100 ? 200 : 100;
    ion_->setMzRange({MzImageModel::Interval(mz_ - 1, mz_ + 1)});
    frame();
  }

  // The same image drawn again, finished: nothing in the view changed.
  void frame() {
    view_.window()->Render();
    view_.window()->WaitForCompletion();
  }

private:
  QTemporaryDir folder_;
  TavriLabModel model_{"Model", nullptr};
  MzImageModel* ion_ = nullptr;
  double mz_ = 100;
  StackView::Items items_;
  vtkSlidableColorbar colorbar_;
  StackBenchView view_;
};

void StackViewNewImage(benchmark::State& state) {
  StackViewNewImageScene scene;
  scene.nextImage();
  scene.nextImage();
  for (auto _ : state) scene.nextImage();
}
BENCHMARK(StackViewNewImage)->Unit(benchmark::kMillisecond);

// A steady frame of the same view: the image, its colour bar, sliders and scale bar drawn again
// as they stand, as a repaint of the window draws them.
void StackViewSteadyFrame(benchmark::State& state) {
  StackViewNewImageScene scene;
  scene.nextImage();
  scene.nextImage();
  scene.frame();
  for (auto _ : state) scene.frame();
}
BENCHMARK(StackViewSteadyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
