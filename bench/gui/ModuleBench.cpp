// The analysis dialogs: OK to the scheduled task on a project of 10^5 spots x 10^4 bins with 500
// regions, all checked (aim: 1 s; snapshot and region hashes included); the segmentation
// dialog's refresh over 10^3 regions with ten attribute columns and ten regions shown in bold
// (aim: 300 ms); and how much the project file grows over twenty tasks in a row (aim: after the
// first task, less than one snapshot's size in all). ModuleSnapshot500Regions times the
// snapshot alone beside the hand-over.
//
// The large project is written at the first use into a folder of its own in the bench folder
// (TAVRI_BENCH_FOLDER, else the temporary folder) and removed when the process ends.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "BenchApplication.h"
#include "GuiBenchProject.h"
#include "TaskWorkerGate.h"
#include "benchOkToScheduledTask.h"
#include "bench/BenchEnvironment.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ModuleSegmentation.h"
#include "src/Modules/ModuleTask.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace {

constexpr std::uint64_t kModuleBenchSpots = 100000;
constexpr std::uint64_t kModuleBenchBins = 10000;
constexpr std::uint64_t kModuleBenchRegions = 500;

// The large project, written once per process and removed at its end.
class ModuleBenchBigProject {
public:
  ModuleBenchBigProject()
      : folder_(tavri::bench::benchFolder() /
                ("tavri-gui-module-bench-" + std::to_string(QCoreApplication::applicationPid()))),
        file_((folder_ / "big.tvl").string()) {
    std::filesystem::create_directories(folder_);
    std::fprintf(stderr, "Writing %s (100,000 spots x 10,000 bins, 500 regions)...\n", file_.c_str());
    std::vector<double> massAxis(kModuleBenchBins);
    for (std::uint64_t bin = 0; bin < kModuleBenchBins; ++bin) massAxis[bin] = 100.0 + 0.1 * static_cast<double>(bin);
    {
      tavri::ms::storage::hdf5::Hdf5StorageBuilder builder(file_, massAxis, kModuleBenchSpots, "Spectra", true);
      builder.addRaster(tavri::ms::TransformMatrix(), {50, 50});
      std::vector<float> spectrum(kModuleBenchBins);
      for (std::uint64_t spot = 0; spot < kModuleBenchSpots; ++spot) {
        // One bin in 16 holds a value: about what a processed measurement compresses to.
        std::fill(spectrum.begin(), spectrum.end(), 0.0F);
        for (std::uint64_t bin = spot % 16; bin < kModuleBenchBins; bin += 16) {
          spectrum[bin] = static_cast<float>(1 + spot % 97 + bin % 13);
        }
        builder.addSpectrum(0, spot % 400, spot / 400, {}, spectrum);
      }
      tavri::NoCallback callback;
      const auto storage = builder.build(callback);
      // Region r holds the spots 200 r to 200 r + 199.
      storage->setBulkChange(true);
      const auto root = storage->getRootRegion();
      const std::uint64_t size = kModuleBenchSpots / kModuleBenchRegions;
      for (std::uint64_t r = 0; r < kModuleBenchRegions; ++r) {
        std::vector<std::uint64_t> spots(size);
        for (std::uint64_t k = 0; k < size; ++k) spots[k] = r * size + k;
        storage->addRegion(*root, tavri::ms::ObjectName("Region " + std::to_string(r)), spots, tavri::ms::PolygonSet());
      }
      tavri::ms::MzRange::Range intervals;
      for (int i = 0; i < 100; ++i) intervals.emplace_back(150.0 + 5.0 * i, 150.2 + 5.0 * i);
      storage->addMzRange(intervals, tavri::ms::ObjectName("Hundred"));
      storage->setBulkChange(false);
    }
  }
  ~ModuleBenchBigProject() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& file() const { return file_; }

private:
  std::filesystem::path folder_;
  std::string file_;
};

const std::string& moduleBenchBigFile() {
  static const ModuleBenchBigProject project;
  return project.file();
}

// The central model over the project, its spectra group shown, as the main window opens it.
std::unique_ptr<TavriLabModel> moduleBenchOpen(const std::shared_ptr<tavri::ms::IStorage>& storage) {
  auto model = std::make_unique<TavriLabModel>("Model", nullptr);
  model->setStorage(storage);
  model->getSpectraGroupModel().setSpectraGroup(storage->getSpectraGroups());
  return model;
}

// Returns once the task worker has run everything scheduled before and let go of it.
void moduleBenchWaitIdle() {
  class Last : public Task {
  public:
    explicit Last(std::promise<void>& done) : done_(done) { setName("Last"); }
    void run() override { done_.set_value(); }

  private:
    std::promise<void>& done_;
  };
  std::promise<void> done;
  TaskProcessor::instance().schedule(std::make_shared<Last>(done));
  done.get_future().wait();
  // The results' storage signals, queued to this thread.
  QCoreApplication::processEvents();
}

// The segmentation dialog shown with a result name, the checked regions and the range "Hundred".
void moduleBenchFill(ModuleSegmentation& dialog, TavriLabModel& model, const tavri::ms::AbstractRegionPtrList& regions) {
  dialog.show();
  QTest::qWaitForWindowExposed(&dialog);
  dialog.findChild<QLineEdit*>("saveNameBox")->setText("Bench");
  dialog.findChild<RegionTreeWidget*>("regionTree")->setChecked(regions);
  auto* ranges = dialog.findChild<StorageObjectComboBox*>("mzRangeSelector");
  for (const auto& range : model.getStorage()->getMzRanges()) {
    if (range->getName().toString() == "Hundred") ranges->setCurrentObject(range);
  }
}

QAbstractButton* moduleBenchOk(QDialog& dialog) {
  return dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
}

void ModuleOkToScheduledTask(benchmark::State& state) {
  tavri::bench::BenchApplication application;
  const auto& file = moduleBenchBigFile();
  auto model = moduleBenchOpen(tavri::ms::storage::hdf5::HDF5Storage::open(file));
  tavri::ms::AbstractRegionPtrList regions;
  for (const auto& region : model->getStorage()->getRegions()) regions.push_back(region);
  ModuleSegmentation dialog(model.get(), nullptr);
  moduleBenchFill(dialog, *model, regions);
  dialog.findChild<QCheckBox*>("keepOpenCheckBox")->setChecked(true);
  // It never runs: a segmentation of every spectrum is not what is measured.
  tavri::bench::benchOkToScheduledTask(state, *moduleBenchOk(dialog));
  state.counters["regions"] = static_cast<double>(regions.size());
}
BENCHMARK(ModuleOkToScheduledTask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The snapshot alone, the part of the hand-over that copies the project's small groups (the
// regions among them) inside the file; it goes with the storage.
void ModuleSnapshot500Regions(benchmark::State& state) {
  const auto storage = tavri::ms::storage::hdf5::HDF5Storage::open(moduleBenchBigFile());
  for (auto _ : state) {
    auto snapshot = storage->createSnapshot();
    benchmark::DoNotOptimize(snapshot.get());
    state.PauseTiming();
    snapshot.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(ModuleSnapshot500Regions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The file's growth over twenty tasks of one region each, run one after the other on the large
// project; beside it the size one snapshot adds while it lives.
void ModuleFileGrowthTwentyTasks(benchmark::State& state) {
  tavri::bench::BenchApplication application;
  const auto& file = moduleBenchBigFile();
  for (auto _ : state) {
    auto storage = tavri::ms::storage::hdf5::HDF5Storage::open(file);
    auto model = moduleBenchOpen(storage);
    storage->flush();
    const auto start = std::filesystem::file_size(file);
    std::uintmax_t snapshotSize = 0;
    {
      const auto snapshot = storage->createSnapshot();
      storage->flush();
      snapshotSize = std::filesystem::file_size(file) - start;
    }
    storage->flush();
    const auto afterSnapshot = std::filesystem::file_size(file);

    tavri::ms::AbstractRegionPtrList first{storage->getRegions().front()};
    ModuleSegmentation dialog(model.get(), nullptr);
    moduleBenchFill(dialog, *model, first);
    dialog.findChild<QCheckBox*>("keepOpenCheckBox")->setChecked(true);
    auto* method = dialog.findChild<QComboBox*>("methodBox");
    method->setCurrentIndex(method->findText("k-Means"));
    dialog.findChild<QSpinBox*>("classesBox")->setValue(2);
    std::uintmax_t afterFirst = 0;
    for (int task = 1; task <= 20; ++task) {
      moduleBenchOk(dialog)->click();
      // The task has run and gone, and with it its snapshot.
      moduleBenchWaitIdle();
      storage->flush();
      if (task == 1) afterFirst = std::filesystem::file_size(file);
    }
    storage->flush();
    const auto end = std::filesystem::file_size(file);
    state.counters["snapshotMB"] = static_cast<double>(snapshotSize) / 1e6;
    state.counters["afterDroppedSnapshotMB"] = static_cast<double>(afterSnapshot - start) / 1e6;
    state.counters["firstTaskMB"] = static_cast<double>(afterFirst - afterSnapshot) / 1e6;
    state.counters["next19TasksMB"] = static_cast<double>(end - afterFirst) / 1e6;
  }
}
BENCHMARK(ModuleFileGrowthTwentyTasks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The segmentation dialog's refresh over the region tree benchmark's 10^3 regions with ten
// attribute columns, ten of them shown in the views (their rows bold).
struct ModuleBenchRegionsProject : tavri::bench::GuiBenchProject {
  std::vector<tavri::ms::RegionPtr> shown;
};

ModuleBenchRegionsProject& moduleBenchRegionsProject() {
  return tavri::bench::guiBenchProject<ModuleBenchRegionsProject>(
      "module-regions.tvl", 40, 25, [](ModuleBenchRegionsProject& made) {
        const auto groups = tavri::bench::addGuiBenchRegionGroups(made.storage->getRootRegion(), 10, 99);
        for (int a = 0; a < 10; ++a) {
          auto attribute = made.storage->addAttributeRegion(tavri::ms::ObjectName("Attribute " + std::to_string(a)), 0);
          for (int g = 0; g < 10; ++g) {
            attribute->setValueOfRegion(groups[static_cast<std::size_t>(g)],
                                        tavri::ms::createAttributeValue(tavri::ms::AttributeRegionValueType::STRING,
                                                                        "v" + std::to_string((g + a) % 3)));
          }
        }
        made.shown = groups;
      });
}

// Opens the refresh to the benchmark.
class ModuleBenchSegmentation : public ModuleSegmentation {
public:
  using ModuleSegmentation::ModuleSegmentation;
  using ModuleSegmentation::refreshInputs;
};

void ModuleRefreshInputs1000Regions(benchmark::State& state) {
  auto& project = moduleBenchRegionsProject();
  auto model = moduleBenchOpen(project.storage);
  // Shown regions compute their mean spectra in tasks of their own: they finish first.
  for (const auto& region : project.shown) model->getRegions().add()->setRegion(region);
  moduleBenchWaitIdle();
  ModuleBenchSegmentation dialog(model.get(), nullptr);
  dialog.show();
  QTest::qWaitForWindowExposed(&dialog);
  for (auto _ : state) {
    dialog.refreshInputs();
    QCoreApplication::processEvents();
  }
  state.counters["shown"] = static_cast<double>(model->getRegions().size());
}
BENCHMARK(ModuleRefreshInputs1000Regions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
