// The GUI models on large projects. Targets: reloading an ion image of one interval of 3 bins
// on a compressed project of 100,000 spots × 10,000 bins takes below 10 ms when the project
// holds its bin-major copy ("images"), and an image keeps two doubles per spot; a global
// change of a project of 10,000 objects, with 50 ion images shown, refreshes the models; a
// bookmark of 50 ion images is saved and restored on the big project (a working copy of it).
// The big project is built once into tavri-gui-model-bench in the bench folder (TAVRI_BENCH_FOLDER,
// else the system's temporary folder) and reused by later runs.
// Reference: bench/reference/model_reload.py reads the same bins of the same file with h5py.
//
//   build/bench/tavri_gui_bench --benchmark_filter='MzImage|GlobalChange|Bookmark'
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <malloc.h>
#include <system_error>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/RegionTreeBenchProject.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace {

constexpr std::uint64_t kModelBenchSpots = 100000;
constexpr std::uint64_t kModelBenchBins = 10000;
std::filesystem::path modelBenchFolder() { return tavri::bench::benchFolder() / "tavri-gui-model-bench"; }

// Bin b at m/z 100 + 0.1 b.
double modelBenchMz(std::uint64_t bin) { return 100.0 + 0.1 * static_cast<double>(bin); }

// One bin in 16 of each spectrum holds a value, the rest is 0: about what a processed
// measurement compresses to.
std::vector<float> modelBenchSpectrum(std::uint64_t spot) {
  std::vector<float> intensities(kModelBenchBins, 0.0f);
  for (std::uint64_t bin = spot % 16; bin < kModelBenchBins; bin += 16) {
    intensities[bin] = static_cast<float>(1 + spot % 97 + bin % 13);
  }
  return intensities;
}

// Built once: the file is complete when its marker exists.
std::string modelBenchBigProject() {
  const std::filesystem::path file = modelBenchFolder() / "big.tvl";
  const std::filesystem::path marker = modelBenchFolder() / "big.done";
  if (std::filesystem::exists(marker)) return file.string();
  std::filesystem::create_directories(modelBenchFolder());
  std::fprintf(stderr, "Building %s once (100,000 spots x 10,000 bins, compressed)...\n", file.c_str());
  std::vector<double> massAxis(kModelBenchBins);
  for (std::uint64_t bin = 0; bin < kModelBenchBins; ++bin) massAxis[bin] = modelBenchMz(bin);
  {
    tavri::ms::storage::hdf5::Hdf5StorageBuilder builder(file.string(), massAxis, kModelBenchSpots, "Spectra", true);
    builder.addRaster(tavri::ms::TransformMatrix(), {50, 50});
    for (std::uint64_t spot = 0; spot < kModelBenchSpots; ++spot) {
      builder.addSpectrum(0, spot % 400, spot / 400, {}, modelBenchSpectrum(spot));
    }
    tavri::NoCallback callback;
    builder.build(callback);
  }
  std::ofstream(marker.string()) << "done\n";
  return file.string();
}

// 100 regions with 99 sub-regions each: 10,000 objects besides those every project has.
std::string modelBenchObjectsProject() {
  const std::filesystem::path file = modelBenchFolder() / "objects.tvl";
  const std::filesystem::path marker = modelBenchFolder() / "objects.done";
  if (std::filesystem::exists(marker)) return file.string();
  std::filesystem::create_directories(modelBenchFolder());
  tavri::bench::writeRegionTreeBenchProject(file.string(), 100, 100, 64);
  std::ofstream(marker.string()) << "done\n";
  return file.string();
}

// The application model on a project with its spectra group shown.
std::unique_ptr<TavriLabModel> modelBenchOpen(const std::string& fileName) {
  auto model = std::make_unique<TavriLabModel>("Model", nullptr);
  model->setStorage(tavri::ms::storage::hdf5::HDF5Storage::open(fileName));
  model->getSpectraGroupModel().setSpectraGroup(model->getStorage()->getSpectraGroups());
  return model;
}

// `count` intervals of 3 bins each (bins first - 1 .. first + 1), spread over the axis.
MzImageModel::Range modelBenchIntervals(int count, std::uint64_t bins) {
  MzImageModel::Range range;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t centre = 1 + (bins - 2) * static_cast<std::uint64_t>(i) / static_cast<std::uint64_t>(count);
    range.emplace_back(modelBenchMz(centre) - 0.11, modelBenchMz(centre) + 0.11);
  }
  return range;
}

// The models show progress dialogs: an application object for the benchmark's time, unless
// one exists. The program's start-up benchmark makes its own afterwards.
class ModelBenchApplication {
public:
  ModelBenchApplication() {
    if (QCoreApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
  }

private:
  int argc_ = 1;
  char name_[16] = "tavri_gui_bench";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

// Heap bytes in use (small blocks and mapped large ones): what the program holds, not what the
// allocator keeps for later.
std::int64_t modelBenchHeapBytes() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// Argument: the number of intervals of 3 bins in the image. One interval moves between the ten
// places of the ten-interval image from run to run, so that no run finds its bins in a cache.
void MzImageReload(benchmark::State& state) {
  ModelBenchApplication application;
  const std::unique_ptr<TavriLabModel> model = modelBenchOpen(modelBenchBigProject());
  // Narrower than the intervals: they stay as they are.
  model->setIntervalWidth(tavri::ms::Quantity(0.01, tavri::ms::QuantityUnit::DALTON));
  MzImageModel& image = *model->getSpectraGroupModel().getMzImageModels().at(0);
  const MzImageModel::Range places = modelBenchIntervals(10, kModelBenchBins);
  std::vector<MzImageModel::Range> ranges;
  if (state.range(0) == 1) {
    for (const auto& interval : places) ranges.push_back({interval});
  } else {
    ranges.push_back(modelBenchIntervals(static_cast<int>(state.range(0)), kModelBenchBins));
  }
  image.setMzRange(ranges.back());
  std::size_t run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    image.clear();
    state.ResumeTiming();
    image.setMzRange(ranges[run++ % ranges.size()]);
  }
  state.counters["spots"] = static_cast<double>(image.getIntensities().size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kModelBenchSpots));
}
BENCHMARK(MzImageReload)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The project read alone: the 3 bins of one interval, at each of the ten places in turn.
void MzImageReadBins(benchmark::State& state) {
  ModelBenchApplication application;
  const std::unique_ptr<TavriLabModel> model = modelBenchOpen(modelBenchBigProject());
  const auto spectraGroup = model->getSpectraGroupModel().getSpectraGroup();
  tavri::ms::RowMajorIntensityBlock block;
  std::uint64_t run = 0;
  for (auto _ : state) {
    const std::uint64_t centre = 1 + (kModelBenchBins - 2) * (run++ % 10) / 10;
    spectraGroup->getIntensities(block, centre - 1, centre + 1, 0, tavri::ms::SpectraGroup::kToEnd);
    benchmark::DoNotOptimize(block.data().begin());
  }
}
BENCHMARK(MzImageReadBins)->Unit(benchmark::kMillisecond)->UseRealTime();

// Memory an image keeps: the heap growth over 20 new images of one interval each, per spot
// and image, in doubles (the target is 2), once the ion images' chunk cache is full.
void MzImageMemory(benchmark::State& state) {
  ModelBenchApplication application;
  const std::unique_ptr<TavriLabModel> model = modelBenchOpen(modelBenchBigProject());
  model->setIntervalWidth(tavri::ms::Quantity(0.01, tavri::ms::QuantityUnit::DALTON));
  auto& images = model->getSpectraGroupModel().getMzImageModels();
  const MzImageModel::Range intervals = modelBenchIntervals(20, kModelBenchBins);
  // Fills HDF5's chunk cache of the ion images (the chunk of 16 ion images read last), so
  // that its growth does not count as the images'.
  for (const auto& interval : intervals) images.add()->setMzRange({interval});
  double doublesPerSpot = 0;
  for (auto _ : state) {
    state.PauseTiming();
    while (images.size() > 1) images.removeAt(static_cast<int>(images.size()) - 1);
    const std::int64_t before = modelBenchHeapBytes();
    state.ResumeTiming();
    for (const auto& interval : intervals) images.add()->setMzRange({interval});
    state.PauseTiming();
    doublesPerSpot = static_cast<double>(modelBenchHeapBytes() - before) / sizeof(double) /
                     static_cast<double>(kModelBenchSpots) / static_cast<double>(intervals.size());
    state.ResumeTiming();
  }
  state.counters["doubles_per_spot_image"] = doublesPerSpot;
}
BENCHMARK(MzImageMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A working copy of the big project for benchmarks that write into it: the original stays as built.
class ModelBenchScratchProject {
public:
  ModelBenchScratchProject() : file_(modelBenchFolder() / "scratch.tvl") {
    std::filesystem::copy_file(modelBenchBigProject(), file_, std::filesystem::copy_options::overwrite_existing);
  }
  ~ModelBenchScratchProject() {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }
  ModelBenchScratchProject(const ModelBenchScratchProject&) = delete;
  ModelBenchScratchProject& operator=(const ModelBenchScratchProject&) = delete;

  std::string fileName() const { return file_.string(); }

private:
  std::filesystem::path file_;
};

constexpr int kModelBenchBookmarkImages = 50;

// The application model on the scratch project showing 50 ion images of one interval of 3 bins each.
std::unique_ptr<TavriLabModel> modelBenchOpenWithImages(const ModelBenchScratchProject& project) {
  std::unique_ptr<TavriLabModel> model = modelBenchOpen(project.fileName());
  model->setIntervalWidth(tavri::ms::Quantity(0.01, tavri::ms::QuantityUnit::DALTON));
  auto& images = model->getSpectraGroupModel().getMzImageModels();
  const MzImageModel::Range intervals = modelBenchIntervals(kModelBenchBookmarkImages, kModelBenchBins);
  images.at(0)->setMzRange({intervals[0]});
  while (images.size() < intervals.size()) images.add()->setMzRange({intervals[images.size()]});
  return model;
}

// A bookmark of the 50 images saved: the models' state written into the project as a new bookmark.
void BookmarkSave50Images(benchmark::State& state) {
  ModelBenchApplication application;
  const ModelBenchScratchProject project;
  {
    const std::unique_ptr<TavriLabModel> model = modelBenchOpenWithImages(project);
    int saved = 0;
    for (auto _ : state) {
      benchmark::DoNotOptimize(model->createBookmark(QString("Bookmark %1").arg(saved++)));
    }
  }
  state.counters["images"] = kModelBenchBookmarkImages;
}
BENCHMARK(BookmarkSave50Images)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bookmark restored: the 50 images are made again and each reloads its interval.
void BookmarkRestore50Images(benchmark::State& state) {
  ModelBenchApplication application;
  const ModelBenchScratchProject project;
  std::size_t restored = 0;
  {
    const std::unique_ptr<TavriLabModel> model = modelBenchOpenWithImages(project);
    const auto bookmark = model->createBookmark("Bookmark");
    for (auto _ : state) model->restoreBookmark(bookmark);
    restored = model->getSpectraGroupModel().getMzImageModels().size();
  }
  state.counters["images"] = static_cast<double>(restored);
}
BENCHMARK(BookmarkRestore50Images)->Unit(benchmark::kMillisecond)->UseRealTime();

// A global change (what a bulk change ends with) on a project of 10,000 objects with 50 images.
void GlobalChangeWith50Images(benchmark::State& state) {
  ModelBenchApplication application;
  const std::unique_ptr<TavriLabModel> model = modelBenchOpen(modelBenchObjectsProject());
  auto& images = model->getSpectraGroupModel().getMzImageModels();
  const MzImageModel::Range intervals = modelBenchIntervals(50, 64);
  while (images.size() < 50) images.add()->setMzRange({intervals[images.size()]});
  for (auto _ : state) {
    model->getStorage()->globalChange();
  }
  state.counters["images"] = static_cast<double>(images.size());
}
BENCHMARK(GlobalChangeWith50Images)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
