// Drawing an ion image of one raster of 10^5 spots: the images built from the spot values with
// the raster geometry worked out (cold) or taken from the view-data cache (cached), the memory
// the cache holds per spot list, the m/z view item's rebuild from new intensities (aim: below
// 50 ms) and a colour-map change, which only refreshes its lookup table (aim: below 5 ms).
// No reference: the aims are the program's own budget.
//   build/bench/tavri_gui_bench --benchmark_filter='SpotImages|MzViewItem|ViewDataCache'
// A segmentation of 20 classes over 10^5 spots on three registered sections: the labels view
// item's rebuild, its 2-D images and its 3-D surfaces (one per class and section) built at
// once, against the 2-D images alone, and a hidden class, which only refreshes the table.
//   build/bench/tavri_gui_bench --benchmark_filter=LabelsViewItem
#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>

#include <QApplication>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/ResidentMemory.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/LabelsViewItem.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/ViewItems/buildSpotImages.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegistrationSection.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace {

constexpr std::uint64_t kViewBenchWidth = 400;
constexpr std::uint64_t kViewBenchHeight = 250;
constexpr std::uint64_t kViewBenchSpots = kViewBenchWidth * kViewBenchHeight;

constexpr std::uint64_t kViewBenchSections = 3;
constexpr std::uint64_t kViewBenchClasses = 20;

// A project of 10^5 spots on one raster, or on three rasters (bands of rows) each a section of
// a 3-D registration, shown by the central model; the file goes with it.
class ViewBenchProject {
public:
  explicit ViewBenchProject(bool sections = false) {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
    const std::string file = (folder_.path() / "view.tvl").string();
    // As the program does before an open: the layouts of another project's spots are not these.
    ViewDataCache::instance().clear();
    if (sections) {
      // Each band of rows its own raster, its first row at pixel row 0.
      std::vector<tavri::test::SpotPlace> places(kViewBenchSpots);
      for (std::uint64_t spot = 0; spot < kViewBenchSpots; ++spot) {
        const std::uint64_t raster = section(spot);
        const std::uint64_t firstRow = (raster * kViewBenchHeight + kViewBenchSections - 1) / kViewBenchSections;
        places[spot] = {raster, spot % kViewBenchWidth, spot / kViewBenchWidth - firstRow};
      }
      model_.setStorage(tavri::test::buildProjectAt(file, {100}, std::vector<std::vector<float>>(kViewBenchSpots, {1}),
                                                    places, std::vector<tavri::ms::TransformMatrix>(kViewBenchSections)));
      addSections();
    } else {
      model_.setStorage(tavri::ms::storage::hdf5::HDF5Storage::open(
          tavri::test::TestProject(file).spots(kViewBenchWidth, kViewBenchHeight).bins(1).write()));
    }
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    spots_ = model_.getStorage()->getRootRegion()->getSpots().toVector();
    values_.resize(spots_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = static_cast<double>(i % 977);
  }
  ~ViewBenchProject() {
    model_.clear();
    model_.setStorage(nullptr);
  }

  static std::uint64_t section(std::uint64_t spot) {
    return (spot / kViewBenchWidth) * kViewBenchSections / kViewBenchHeight;
  }

  // Sections 10 µm apart, and labels of 20 classes in bands of columns, so that every section
  // holds every class.
  void addSections() {
    auto storage = model_.getStorage();
    std::vector<tavri::ms::RegistrationSection> parts(kViewBenchSections);
    std::vector<std::uint64_t> spots(kViewBenchSpots);
    std::vector<std::uint64_t> classes(kViewBenchSpots);
    for (std::uint64_t spot = 0; spot < kViewBenchSpots; ++spot) {
      parts[section(spot)].spots.push_back(spot);
      spots[spot] = spot;
      classes[spot] = (spot % kViewBenchWidth) * kViewBenchClasses / kViewBenchWidth;
    }
    for (std::uint64_t s = 0; s < kViewBenchSections; ++s) parts[s].transform(2, 3) = 10.0 * static_cast<double>(s);
    storage->addRegistration(parts, tavri::ms::ObjectName("3D"));
    model_.updateRegistrations();
    model_.getLabelsModel().setLabels(storage->addLabels(tavri::ms::ObjectName("Segmentation"), classes, spots));
  }

  TavriLabModel& model() { return model_; }
  MzImageModel& image() { return *model_.getSpectraGroupModel().getMzImageModels().at(0); }
  const std::vector<tavri::ms::Spot>& spots() const { return spots_; }
  const std::vector<double>& values() const { return values_; }

private:
  int argc_ = 1;
  char name_[9] = "tavrilab";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
  tavri::bench::BenchFolder folder_{"tavri-view-bench"};
  TavriLabModel model_{"Model", nullptr};
  std::vector<tavri::ms::Spot> spots_;
  std::vector<double> values_;
};

void SpotImagesCold(benchmark::State& state) {
  ViewBenchProject project;
  const auto registration = project.model().getInitialRegistration();
  for (auto _ : state) {
    state.PauseTiming();
    ViewDataCache::instance().clear();
    state.ResumeTiming();
    benchmark::DoNotOptimize(buildSpotImages(project.values(), project.spots(), registration, -1));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kViewBenchSpots));
}
BENCHMARK(SpotImagesCold)->Unit(benchmark::kMillisecond);

void SpotImagesCached(benchmark::State& state) {
  ViewBenchProject project;
  const auto registration = project.model().getInitialRegistration();
  ViewDataCache::instance().clear();
  buildSpotImages(project.values(), project.spots(), registration, -1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(buildSpotImages(project.values(), project.spots(), registration, -1));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kViewBenchSpots));
}
BENCHMARK(SpotImagesCached)->Unit(benchmark::kMillisecond);

// The resident memory one cached spot list adds, per spot list and per spot.
void ViewDataCacheMemory(benchmark::State& state) {
  ViewBenchProject project;
  const auto registration = project.model().getInitialRegistration();
  double added = 0;
  for (auto _ : state) {
    ViewDataCache::instance().clear();
    ::malloc_trim(0);
    const double before = tavri::bench::residentAnonymousMB();
    buildSpotImages(project.values(), project.spots(), registration, -1);
    ::malloc_trim(0);  // the building's temporaries are gone; what stays is the cache's
    added = tavri::bench::residentAnonymousMB() - before;
  }
  state.counters["MB_per_list"] = added;
  state.counters["bytes_per_spot"] = added * 1048576.0 / static_cast<double>(kViewBenchSpots);
}
BENCHMARK(ViewDataCacheMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// New intensities with the raster geometry cached: images, denoising off, colour mappers,
// image actors and the tile label.
void MzViewItemRebuild(benchmark::State& state) {
  ViewBenchProject project;
  MzViewItem item(&project.image(), &project.model(), false);
  project.image().setMzRange({MzImageModel::Interval(99, 101)});
  if (item.getProps(AbstractViewItem::STACK).props.size() != 1) state.SkipWithError("no image drawn");
  for (auto _ : state) item.rebuild();
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kViewBenchSpots));
}
BENCHMARK(MzViewItemRebuild)->Unit(benchmark::kMillisecond);

// A new colour map: the lookup table and the colour mapper of the image are refreshed.
void MzViewItemColourMapChange(benchmark::State& state) {
  ViewBenchProject project;
  MzViewItem item(&project.image(), &project.model(), false);
  project.image().setMzRange({MzImageModel::Interval(99, 101)});
  auto* colours = project.image().getColorMapModel();
  bool jet = false;
  for (auto _ : state) {
    colours->setColorMap(jet ? "Jet" : "Grayscale", 0, 0);
    jet = !jet;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kViewBenchSpots));
}
BENCHMARK(MzViewItemColourMapChange)->Unit(benchmark::kMillisecond);

// A new segmentation with the raster geometry cached: the 2-D images and, on their own
// thread at the same time, the 3-D surfaces of every class on every section (60 with 20
// classes), or the 2-D images alone.
void LabelsViewItemRebuild(benchmark::State& state) {
  const bool threeD = state.range(0) != 0;
  ViewBenchProject project(true);
  LabelsViewItem item(&project.model().getLabelsModel(), threeD, &project.model());
  const std::size_t surfaces = item.getProps(AbstractViewItem::THREE_D).props.size();
  if (item.getProps(AbstractViewItem::STACK).props.size() != kViewBenchSections) {
    state.SkipWithError("no image per section");
  }
  if (threeD && surfaces != kViewBenchSections * kViewBenchClasses) state.SkipWithError("a surface is missing");
  for (auto _ : state) item.onLabelsChanged();
  state.counters["surfaces"] = static_cast<double>(surfaces);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kViewBenchSpots));
}
BENCHMARK(LabelsViewItemRebuild)->ArgName("threeD")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Hiding a class and showing it again: the table, the colour mappers and the surfaces' mappers
// are refreshed and the surfaces shown or hidden; no geometry is built.
void LabelsViewItemHideClass(benchmark::State& state) {
  ViewBenchProject project(true);
  LabelsViewItem item(&project.model().getLabelsModel(), true, &project.model());
  auto& labels = project.model().getLabelsModel();
  for (auto _ : state) {
    labels.hide(7);
    labels.clearHidden();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(LabelsViewItemHideClass)->Unit(benchmark::kMillisecond);

}  // namespace
