// Drawing an ion image of one raster of 10^5 spots: the images built from the spot values with
// the raster geometry worked out (cold) or taken from the view-data cache (cached), the memory
// the cache holds per spot list, the m/z view item's rebuild from new intensities (aim: below
// 50 ms) and a colour-map change, which only refreshes its lookup table (aim: below 5 ms).
// No reference: the aims are the program's own budget.
//   build/bench/tavri_gui_bench --benchmark_filter='SpotImages|MzViewItem|ViewDataCache'
#include <benchmark/benchmark.h>

#include <QApplication>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/ResidentMemory.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/ViewItems/buildSpotImages.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace {

constexpr std::uint64_t kViewBenchWidth = 400;
constexpr std::uint64_t kViewBenchHeight = 250;
constexpr std::uint64_t kViewBenchSpots = kViewBenchWidth * kViewBenchHeight;

// A project of 10^5 spots on one raster, shown by the central model; the file goes with it.
class ViewBenchProject {
public:
  ViewBenchProject() {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
    std::string pattern = (tavri::bench::benchFolder() / "tavri-view-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    const std::string file =
        tavri::test::TestProject((folder_ / "view.tvl").string()).spots(kViewBenchWidth, kViewBenchHeight).bins(1).write();
    model_.setStorage(tavri::ms::storage::hdf5::HDF5Storage::open(file));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    spots_ = model_.getStorage()->getRootRegion()->getSpots().toVector();
    values_.resize(spots_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = static_cast<double>(i % 977);
  }
  ~ViewBenchProject() {
    model_.clear();
    model_.setStorage(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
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
  std::filesystem::path folder_;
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

}  // namespace
