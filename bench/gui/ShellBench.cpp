// The program's start-up costs: log statements, the task worker's round trip, start to the event loop.
// Run under the offscreen platform with fresh settings folders (set up in main below), on an X
// server all the same (scripts/with-display.sh): the views draw through VTK, which needs one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <boost/log/core.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "src/StartupOptions.h"
#include "Common/tasks/TaskProcessor.h"
#include "src/StartDialog.h"
#include "src/setupLogging.h"
#include "src/startUp.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger shellBenchLog("ShellBench");

// A statement below the program's level: the record is refused before any formatting.
void LogBelowInfo(benchmark::State& state) {
  double value = 1.0;
  for (auto _ : state) {
    shellBenchLog.debug() << "Spot " << value << " of " << 12345 << " read";
    value += 1.0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LogBelowInfo);

// Info lines into the rotating log file, from several threads at once.
void LogInfoLines(benchmark::State& state) {
  double value = 1.0;
  for (auto _ : state) {
    shellBenchLog.info() << "Spot " << value << " of " << 12345 << " read";
    value += 1.0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LogInfoLines)->Threads(1)->Threads(4)->UseRealTime();

class ShellBenchTask : public Task {
public:
  void run() override {}
};

// From scheduling an empty task to its finishedTask signal on the worker.
void TaskRoundTrip(benchmark::State& state) {
  TaskProcessor processor;
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  QObject::connect(&processor, &TaskProcessor::finishedTask, &processor,
                   [&](std::shared_ptr<Task>) {
                     std::lock_guard<std::mutex> lock(mutex);
                     finished = true;
                     done.notify_one();
                   },
                   Qt::DirectConnection);
  for (auto _ : state) {
    finished = false;
    processor.schedule(std::make_shared<ShellBenchTask>());
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
  }
  processor.stopThread();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TaskRoundTrip)->UseRealTime();

// Each application the start-up makes goes past its start dialog at once, as a user pressing
// "Open Tavri Lab" would.
void shellBenchSkipStartDialogs() {
  static const bool registered = [] {
    qAddPreRoutine([] {
      auto* timer = new QTimer(QCoreApplication::instance());
      QObject::connect(timer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<StartDialog*>(QApplication::activeModalWidget())) dialog->close();
      });
      timer->start(0);
    });
    return true;
  }();
  (void)registered;
}

// The whole start-up until the event loop would run: application, log, crash handler,
// start dialog, main window. Each iteration is a start of its own.
void StartToEventLoop(benchmark::State& state) {
  shellBenchSkipStartDialogs();
  for (auto _ : state) {
    StartupOptions options;
    options.suppressMemoryWarning = true;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point reached;
    options.runEventLoop = [&] {
      reached = std::chrono::steady_clock::now();
      return 0;
    };
    char name[] = "tavrilab";
    char* argv[] = {name, nullptr};
    startUp(options, 1, argv);
    state.SetIterationTime(std::chrono::duration<double>(reached - start).count());
    // Each start adds its own log sink; keep one start's worth.
    boost::log::core::get()->remove_all_sinks();
  }
}
BENCHMARK(StartToEventLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The main window's views draw through VTK, which needs an X server even when Qt itself runs
  // offscreen: without one VTK ends the process in the first benchmark that makes a window.
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "%s needs an X display for the views: run it under scripts/with-display.sh\n", argv[0]);
    return 1;
  }
  QTemporaryDir home;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    qputenv(name, (home.path() + "/" + name).toUtf8());
  }
  // The log benchmarks write through the program's own sink and filter.
  setupLogging((home.path() + "/TAVRI_Lab_bench").toStdString(), home.path().toStdString());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  boost::log::core::get()->remove_all_sinks();
  return 0;
}
