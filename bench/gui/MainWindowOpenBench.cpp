// Opening a project in the main window (VTK off): the open road from the autosave step to the
// restore offers, over a project of 10^5 spots and 10^4 stored objects (100 regions with 99
// sub-regions each). Targets: below a second per open, with its peak memory reported. The
// second figure adds the autosave bookmark of the project being left while 50 m/z images are
// shown. Each iteration opens the other of two copies, so the window always leaves one
// project for another. Reference: bench/reference/project_open.py walks the same layout with
// h5py (the storage's part of an open).
//   build/bench/tavri_gui_bench --benchmark_filter=MainWindow
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchEnvironment.h"
#include "bench/ResidentMemory.h"
#include "src/Model/TavriLabModel.h"
#include "src/TavriLab.h"
#include "src/TaskProcessor.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace {

constexpr int kMainWindowBenchParents = 100;
constexpr int kMainWindowBenchChildren = 99;
constexpr int kMainWindowBenchImages = 50;

class MainWindowBenchProjects {
public:
  MainWindowBenchProjects() {
    std::string pattern = (tavri::bench::benchFolder() / "tavri-window-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    for (const char* name : {"a.tvl", "b.tvl"}) {
      tavri::test::TestProject project((folder_ / name).string());
      project.spots(1000, 100).bins(16);
      for (int parent = 0; parent < kMainWindowBenchParents; ++parent) {
        const std::string parentId = "p" + std::to_string(parent);
        project.region("/Regions", parentId, "Parent " + std::to_string(parent), {0, 1, 2});
        for (int child = 0; child < kMainWindowBenchChildren; ++child) {
          project.region("/Regions/" + parentId, parentId + "c" + std::to_string(child), "Child", {1});
        }
      }
      files_.push_back(QString::fromStdString(project.write()));
    }
  }
  ~MainWindowBenchProjects() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const QString& file(std::int64_t iteration) const { return files_[static_cast<std::size_t>(iteration % 2)]; }

private:
  std::filesystem::path folder_;
  std::vector<QString> files_;
};

// The window refuses an open while tasks run: the background work the last open started (the
// root region's mean spectrum, the m/z images) ends first, outside the timing.
void mainWindowBenchWaitForTasks() {
  const auto& processor = TaskProcessor::instance();
  while (processor.getQueuedTaskCount() > 0 || processor.hasCurrentTask()) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QCoreApplication::processEvents();
}

void mainWindowBenchOpen(benchmark::State& state, bool autosave) {
  static int argc = 1;
  static char name[] = "tavri_gui_bench";
  static char* argv[] = {name, nullptr};
  // The start-up benchmark makes its own application: this one lives only for this benchmark.
  std::unique_ptr<QApplication> application;
  if (!QCoreApplication::instance()) application = std::make_unique<QApplication>(argc, argv);
  QCoreApplication::setOrganizationName("Tavri");
  QCoreApplication::setApplicationName("Tavri Lab 2017r");
  QSettings().setValue("Settings/SaveBookmark", autosave);
  TaskProcessor::instance().startThread();
  const MainWindowBenchProjects projects;
  TavriLabModel model("Model", nullptr);
  double peak = 0;
  {
    TavriLab window(&model, true);
    window.openFile(projects.file(1));
    std::int64_t iteration = 0;
    for (auto _ : state) {
      state.PauseTiming();
      if (autosave) {
        auto& images = model.getSpectraGroupModel().getMzImageModels();
        for (int image = 0; image < kMainWindowBenchImages; ++image) {
          images.add()->setMzRange({{100.0 + image, 100.5 + image}});
        }
      }
      mainWindowBenchWaitForTasks();
      tavri::bench::resetPeakResident();
      const QString file = projects.file(iteration++);
      state.ResumeTiming();
      window.openFile(file);
      state.PauseTiming();
      if (!model.getStorage() || model.getStorage()->getFileName() != file.toStdString()) {
        state.SkipWithError("the project did not open");
      }
      peak = std::max(peak, tavri::bench::peakResidentMB());
      state.ResumeTiming();
    }
  }
  state.counters["peak_MB"] = peak;
}

void MainWindowOpenFile(benchmark::State& state) {
  mainWindowBenchOpen(state, false);
}
BENCHMARK(MainWindowOpenFile)->Unit(benchmark::kMillisecond)->Iterations(6);

void MainWindowOpenFileAfterAutosaveOf50Images(benchmark::State& state) {
  mainWindowBenchOpen(state, true);
}
BENCHMARK(MainWindowOpenFileAfterAutosaveOf50Images)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
