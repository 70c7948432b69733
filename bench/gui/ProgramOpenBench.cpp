// The program's road from its start to the first ion image: the whole start-up with a project
// named on the command line, as a user starts it from a file, then, after a user's pause, an m/z
// value typed a key at a time into the m/z image row of the side panel and Return, until the
// window that shows the stack view's new frame is on the screen. The
// project is the window benchmarks' (10^5 spots, 10^4 regions, as the import writes it; 1000
// bins unless TAVRI_BENCH_PROGRAM_BINS says otherwise), a fresh copy for every start, so that
// each opening is the project's first: the update that gives every region its "Date" value and
// the root region's mean spectrum (scheduled, then waited for before the image) come with it.
// Counters: start_ms (until the main window is shown), open_ms (from there until the event loop
// would run: the opening), painted_ms (from there until the first swap of a view's frame after the
// opening: the opened project on the screen), ready_ms (from there until the root region's
// mean-spectrum task is scheduled, the last of the opening's work, which may follow the window's
// first frame), image_ms (Return to the end of the view's render), image_read_ms
// (Return handled: the intensities read and the view items rebuilt, before the frame is drawn),
// image_shown_ms (Return to the swap of the window's compose that shows the frame: the widgets'
// paint, Qt's compose of the window and the swap after the render), frame_ms and frame_shown_ms
// (after the image, the median of five renders of that view with nothing changed, to their end
// and to the swap that shows them: what any frame costs before a new image adds to it). Targets:
// the first opening below 1 s, the first ion image below 10 ms. No reference: the figures are the program's own
// budget. The views draw through X: run it under scripts/with-display.sh, on its own
// (--benchmark_filter=Program: another benchmark's application object must not exist).
// TAVRI_BENCH_PROGRAM_PROJECT names a project to open in place instead (an imported one, for
// example): its first run is its first opening only if it was never opened before. Every run's
// figures go to the standard error as well.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QMetaObject>
#include <QTest>
#include <QVTKOpenGLNativeWidget.h>
#include <boost/log/core.hpp>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/gui/GuiBenchProject.h"
#include "bench/gui/GuiBenchTasks.h"
#include "src/ModelControl/LegendItems/MzImageLegendItem.h"
#include "src/ModelControl/MzImageControl.h"
#include "src/StartupOptions.h"
#include "src/TavriLab.h"
#include "src/startUp.h"

namespace {

using ProgramBenchClock = std::chrono::steady_clock;

// A user's pause after the opening and between keys.
constexpr int programBenchLookMs = 1500;
constexpr int programBenchKeyMs = 100;

double programBenchMilliseconds(ProgramBenchClock::time_point from, ProgramBenchClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The project written once per process; every start opens a fresh copy of it.
class ProgramBenchProject {
public:
  ProgramBenchProject() {
    if (const char* given = std::getenv("TAVRI_BENCH_PROGRAM_PROJECT")) {
      given_ = given;
      return;
    }
    std::string pattern = (tavri::bench::benchFolder() / "tavri-program-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    pristine_ = tavri::bench::writeWindowBenchProject(
        (folder_ / "pristine.tvl").string(), tavri::bench::benchSize("TAVRI_BENCH_PROGRAM_BINS", 1000));
  }
  ~ProgramBenchProject() {
    std::error_code ignored;
    if (given_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  std::string freshCopy(int run) const {
    if (!given_.empty()) return given_;
    const auto copy = folder_ / ("run" + std::to_string(run) + ".tvl");
    std::filesystem::copy_file(pristine_, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
  }
  void remove(const std::string& file) const {
    std::error_code ignored;
    if (given_.empty()) std::filesystem::remove(file, ignored);
  }

private:
  std::string given_;
  std::filesystem::path folder_;
  std::string pristine_;
};

TavriLab* programBenchWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<TavriLab*>(widget)) return window;
  }
  return nullptr;
}

// The end of every render of the window's VTK views, and every swap of the window's compose
// that shows them.
class ProgramBenchRenders {
public:
  explicit ProgramBenchRenders(QWidget& window) {
    callback_->SetClientData(this);
    callback_->SetCallback([](vtkObject* caller, unsigned long, void* self, void*) {
      auto& renders = *static_cast<ProgramBenchRenders*>(self);
      renders.last_ = ProgramBenchClock::now();
      renders.lastWindow_ = static_cast<vtkRenderWindow*>(caller);
    });
    for (auto* view : window.findChildren<QVTKOpenGLNativeWidget*>()) {
      if (view->renderWindow()) view->renderWindow()->AddObserver(vtkCommand::EndEvent, callback_);
      windows_.push_back(view->renderWindow());
      swaps_.push_back(
          QObject::connect(view, &QOpenGLWidget::frameSwapped, [this] { lastSwap_ = ProgramBenchClock::now(); }));
    }
  }
  ~ProgramBenchRenders() {
    for (auto* window : windows_) {
      if (window) window->RemoveObserver(callback_);
    }
    for (const auto& swap : swaps_) QObject::disconnect(swap);
  }
  std::size_t views() const { return windows_.size(); }
  /// The window of the last render seen.
  vtkRenderWindow* lastWindow() const { return lastWindow_; }
  /// The end of the first render after `since`, waiting at most ten seconds for it.
  std::optional<ProgramBenchClock::time_point> waitForRender(ProgramBenchClock::time_point since) {
    return waitFor(last_, since);
  }
  /// The first swap after `since`, waiting at most ten seconds for it.
  std::optional<ProgramBenchClock::time_point> waitForSwap(ProgramBenchClock::time_point since) {
    return waitFor(lastSwap_, since);
  }

private:
  static std::optional<ProgramBenchClock::time_point> waitFor(const ProgramBenchClock::time_point& last,
                                                              ProgramBenchClock::time_point since) {
    const auto deadline = ProgramBenchClock::now() + std::chrono::seconds(10);
    while (!(last > since) && ProgramBenchClock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (last > since) return last;
    return std::nullopt;
  }

  vtkNew<vtkCallbackCommand> callback_;
  std::vector<vtkRenderWindow*> windows_;
  std::vector<QMetaObject::Connection> swaps_;
  ProgramBenchClock::time_point last_;
  ProgramBenchClock::time_point lastSwap_;
  vtkRenderWindow* lastWindow_ = nullptr;
};

struct ProgramBenchRun {
  double startMs = 0.0;
  double openMs = 0.0;
  double paintedMs = 0.0;
  double readyMs = 0.0;
  double imageMs = 0.0;
  double imageDataMs = 0.0;
  double imageShownMs = 0.0;
  double frameMs = 0.0;
  double frameShownMs = 0.0;
  std::string error;
};

double programBenchMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The view that drew the image renders again with nothing changed, as a frame request does, a
// few times with a pause between: the floor that every frame of it, a new image's among them,
// pays to the render's end and to the screen.
void programBenchSteadyFrames(ProgramBenchRenders& renders, ProgramBenchRun& run) {
  vtkRenderWindow* window = renders.lastWindow();
  if (!window) return;
  std::vector<double> rendered;
  std::vector<double> shown;
  for (int frame = 0; frame < 5; ++frame) {
    QTest::qWait(programBenchKeyMs);
    const auto requested = ProgramBenchClock::now();
    window->Render();
    const auto drawn = renders.waitForRender(requested);
    const auto swapped = drawn ? renders.waitForSwap(*drawn) : std::nullopt;
    if (!swapped) {
      run.error = "the window did not show a frame of the view";
      return;
    }
    rendered.push_back(programBenchMilliseconds(requested, *drawn));
    shown.push_back(programBenchMilliseconds(requested, *swapped));
  }
  run.frameMs = programBenchMedian(rendered);
  run.frameShownMs = programBenchMedian(shown);
}

// Types an m/z value into the current m/z image row and presses Return; the image's time runs
// from Return to the end of the render that follows, and on to the swap that shows it.
void programBenchFirstImage(TavriLab& window, ProgramBenchRun& run) {
  auto* control = window.findChild<MzImageControl*>();
  QDoubleSpinBox* centroid = nullptr;
  if (control) {
    for (auto* row : control->findChildren<MzImageLegendItem*>()) {
      if ((centroid = row->findChild<QDoubleSpinBox*>("centroidBox")) != nullptr) break;
    }
  }
  if (!centroid) {
    run.error = "no m/z image row to type into";
    return;
  }
  ProgramBenchRenders renders(window);
  if (renders.views() == 0) {
    run.error = "no view shows the image";
    return;
  }
  // A user looks at the opened project before typing, and types a key at a time: the event loop
  // runs meanwhile, so what the opening left posted or animating (the view tabs' layout, the
  // finished task's notification fading in) is done before Return, as it is for the user.
  QTest::qWait(programBenchLookMs);
  centroid->setFocus();
  centroid->selectAll();
  QTest::keyClicks(centroid, "300", Qt::NoModifier, programBenchKeyMs);
  QTest::qWait(programBenchKeyMs);
  const auto pressed = ProgramBenchClock::now();
  QTest::keyClick(centroid, Qt::Key_Return);
  // Return is handled with the image's intensities read and its view items rebuilt; the frame
  // that shows them follows.
  run.imageDataMs = programBenchMilliseconds(pressed, ProgramBenchClock::now());
  const auto drawn = renders.waitForRender(pressed);
  if (!drawn) {
    run.error = "the view drew nothing after Return";
    return;
  }
  run.imageMs = programBenchMilliseconds(pressed, *drawn);
  const auto shown = renders.waitForSwap(*drawn);
  if (!shown) {
    run.error = "the window showed nothing after the view's render";
    return;
  }
  run.imageShownMs = programBenchMilliseconds(pressed, *shown);
  programBenchSteadyFrames(renders, run);
}

ProgramBenchRun programBenchStart(const std::string& file) {
  ProgramBenchRun run;
  StartupOptions options;
  options.suppressMemoryWarning = true;
  options.inputFile = file;
  const auto start = ProgramBenchClock::now();
  std::optional<ProgramBenchClock::time_point> shown;
  // The shown window asks for its first update check here: noted, never run.
  options.singleShotTimer = [&](int, std::function<void()>) {
    if (!shown) shown = ProgramBenchClock::now();
  };
  // The opening's mean-spectrum task, scheduled inside the opening or after its first frame.
  std::optional<ProgramBenchClock::time_point> scheduled;
  const auto scheduling = QObject::connect(&TaskProcessor::instance(), &TaskProcessor::scheduledTask, [&] {
    if (!scheduled) scheduled = ProgramBenchClock::now();
  });
  options.runEventLoop = [&] {
    const auto opened = ProgramBenchClock::now();
    TavriLab* window = programBenchWindow();
    if (!window || !window->windowTitle().contains(QString::fromStdString(file))) {
      run.error = "the project did not open";
      return 0;
    }
    run.startMs = programBenchMilliseconds(start, shown.value_or(start));
    run.openMs = programBenchMilliseconds(shown.value_or(start), opened);
    {
      ProgramBenchRenders renders(*window);
      const auto painted = renders.waitForSwap(opened);
      const auto deadline = ProgramBenchClock::now() + std::chrono::seconds(10);
      while (!scheduled && ProgramBenchClock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (!painted || !scheduled) {
        run.error = "the opened project was not shown or scheduled no mean spectrum";
        return 0;
      }
      run.paintedMs = programBenchMilliseconds(shown.value_or(start), *painted);
      run.readyMs = programBenchMilliseconds(shown.value_or(start), std::max(opened, *scheduled));
    }
    tavri::bench::waitForGuiTasks();
    programBenchFirstImage(*window, run);
    return 0;
  };
  std::string program = "tavrilab";
  char* argv[] = {program.data(), nullptr};
  // The window stops the process's task thread when it closes; a program starts it once. Every
  // start here must schedule the root region's mean spectrum as a program's first start does.
  TaskProcessor::instance().startThread();
  startUp(options, 1, argv);
  QObject::disconnect(scheduling);
  // Each start adds its own log sink; keep one start's worth.
  boost::log::core::get()->remove_all_sinks();
  return run;
}

void ProgramStartOpenFirstImage(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("the views draw through X: run under scripts/with-display.sh");
    return;
  }
  const ProgramBenchProject project;
  // Drawn on the X server, as the program draws; the other benchmarks stay offscreen.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", "xcb");
  double start = 0.0;
  double open = 0.0;
  double painted = 0.0;
  double ready = 0.0;
  double image = 0.0;
  double imageData = 0.0;
  double imageShown = 0.0;
  double frame = 0.0;
  double frameShown = 0.0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string file = project.freshCopy(runs);
    state.ResumeTiming();
    const ProgramBenchRun run = programBenchStart(file);
    state.PauseTiming();
    project.remove(file);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    state.SetIterationTime((run.startMs + run.openMs + run.imageShownMs) / 1000.0);
    std::fprintf(stderr,
                 "run %d: start %.1f ms, open %.1f ms, painted %.1f ms, ready %.1f ms, image %.2f ms (read and built %.2f ms), shown %.2f ms; "
                 "unchanged frame %.2f ms, shown %.2f ms\n",
                 runs, run.startMs, run.openMs, run.paintedMs, run.readyMs, run.imageMs, run.imageDataMs, run.imageShownMs, run.frameMs,
                 run.frameShownMs);
    start += run.startMs;
    open += run.openMs;
    painted += run.paintedMs;
    ready += run.readyMs;
    image += run.imageMs;
    imageData += run.imageDataMs;
    imageShown += run.imageShownMs;
    frame += run.frameMs;
    frameShown += run.frameShownMs;
    ++runs;
    state.ResumeTiming();
  }
  qputenv("QT_QPA_PLATFORM", platform);
  if (runs == 0) return;
  state.counters["start_ms"] = start / runs;
  state.counters["open_ms"] = open / runs;
  state.counters["painted_ms"] = painted / runs;
  state.counters["ready_ms"] = ready / runs;
  state.counters["image_ms"] = image / runs;
  state.counters["image_read_ms"] = imageData / runs;
  state.counters["image_shown_ms"] = imageShown / runs;
  state.counters["frame_ms"] = frame / runs;
  state.counters["frame_shown_ms"] = frameShown / runs;
}
BENCHMARK(ProgramStartOpenFirstImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
