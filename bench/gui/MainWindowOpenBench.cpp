// Opening a project in the main window (VTK off): the open road from the autosave step to the
// restore offers, over a project of 10^5 spots and 10^4 stored objects (100 regions with 99
// sub-regions each). Targets: below a second per open, with its peak memory reported. The
// second figure adds the autosave bookmark of the project being left while 50 m/z images are
// shown. Each iteration opens the other of two copies, so the window always leaves one
// project for another. Both copies have been opened once before the timing: the first opening
// of a new project adds the "Date" attribute to every region and schedules the root region's
// mean spectrum, work done once per project that MainWindowFirstOpenFile measures on its own.
// Reference: bench/reference/project_open.py walks the same layout with h5py (the storage's
// part of an open).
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

#include "bench/BenchFolder.h"
#include "bench/gui/GuiBenchProject.h"
#include "bench/gui/GuiBenchTasks.h"
#include "bench/ResidentMemory.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/TavriLab.h"
#include "Common/tasks/TaskProcessor.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace {

constexpr int kMainWindowBenchImages = 50;

class MainWindowBenchProjects {
public:
  explicit MainWindowBenchProjects(int count) {
    for (int k = 0; k < count; ++k) add();
  }
  const QString& add() {
    files_.push_back(QString::fromStdString(
        tavri::bench::writeWindowBenchProject((folder_.path() / ("p" + std::to_string(files_.size()) + ".tvl")).string(), 16)));
    return files_.back();
  }
  const QString& file(std::int64_t iteration) const { return files_[static_cast<std::size_t>(iteration % 2)]; }

private:
  tavri::bench::BenchFolder folder_{"tavri-window-bench"};
  std::vector<QString> files_;
};

// The window refuses an open while tasks run: the background work the last open started ends
// first, outside the timing.
void mainWindowBenchWaitForTasks() { tavri::bench::waitForGuiTasks(); }

// The application and task worker of a window benchmark; the start-up benchmark makes its own
// application, this one lives only for the benchmark.
class MainWindowBenchApplication {
public:
  explicit MainWindowBenchApplication(bool autosave) {
    static int argc = 1;
    static char name[] = "tavri_gui_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setOrganizationName("Tavri");
    QCoreApplication::setApplicationName("Tavri Lab 2017r");
    QSettings().setValue("Settings/SaveBookmark", autosave);
    TaskProcessor::instance().startThread();
  }

private:
  std::unique_ptr<QApplication> application_;
};

// Opens the file in the timing, checks that it opened and keeps the peak memory of the open.
void mainWindowBenchTimedOpen(benchmark::State& state, TavriLab& window, TavriLabModel& model, const QString& file,
                              double& peak) {
  mainWindowBenchWaitForTasks();
  tavri::bench::resetPeakResident();
  state.ResumeTiming();
  window.openFile(file);
  state.PauseTiming();
  if (!model.getStorage() || model.getStorage()->getFileName() != file.toStdString()) {
    state.SkipWithError("the project did not open");
  }
  peak = std::max(peak, tavri::bench::peakResidentMB());
}

void mainWindowBenchOpen(benchmark::State& state, bool autosave) {
  const MainWindowBenchApplication application(autosave);
  const MainWindowBenchProjects projects(2);
  TavriLabModel model("Model", nullptr);
  double peak = 0;
  {
    TavriLab window(&model, true);
    // The first opening of each copy, outside the timing; the second copy stays open.
    window.openFile(projects.file(0));
    mainWindowBenchWaitForTasks();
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
      mainWindowBenchTimedOpen(state, window, model, projects.file(iteration++), peak);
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

// The first opening of a project just written by the import: the update that gives every region
// its "Date" value runs under its dialog, and the root region's mean spectrum is scheduled (the
// task itself runs after the timing).
void MainWindowFirstOpenFile(benchmark::State& state) {
  const MainWindowBenchApplication application(false);
  MainWindowBenchProjects projects(0);
  TavriLabModel model("Model", nullptr);
  double peak = 0;
  {
    TavriLab window(&model, true);
    for (auto _ : state) {
      state.PauseTiming();
      const QString file = projects.add();
      mainWindowBenchTimedOpen(state, window, model, file, peak);
      state.ResumeTiming();
    }
    // The timing has ended: the last mean spectrum task may finish before the window goes.
    mainWindowBenchWaitForTasks();
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(MainWindowFirstOpenFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
