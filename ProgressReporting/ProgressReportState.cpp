/*
 * Keeps the display state of one running work and starts that work so that its exceptions end as
 * error reports. takeStatus takes a status report, builds the status line and restarts the step's
 * clock; remainingTimeText then extrapolates from that start. The three start functions wrap the
 * work in the same guard and differ in the thread it runs on: a new one, a kept one or the
 * caller's. The callback and the hasError flag are held by reference and must outlive the work.
 */
#include "ProgressReporting/ProgressReportState.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Common/QTimeSpan.h"
#include "ProgressReporting/ProgressWorkThreads.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

ProgressReportState::ProgressReportState() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  clock_ = [timer] { return timer->elapsed(); };
}

void ProgressReportState::setClock(Clock clock) {
  clock_ = std::move(clock);
}

// A step lower than the last one keeps the old number on the line, yet it restarts the time
// estimate and returns true. The line counts from one: step 2 of 4 reads "Step 3 / 5: ", and a
// step beyond `of` is shown as `of`.
bool ProgressReportState::takeStatus(int step, int of, const QString& desc) {
  const bool advancing =
      lastStep == -1 || static_cast<std::uint64_t>(step) >= static_cast<std::uint64_t>(lastStep);
  const bool changed = step != lastStep;
  if (changed) {
    if (advancing) lastStep = step;
    stepStart_ = clock_();
    stepStarted_ = true;
    rangePending = true;
  }
  const qint64 shown = advancing ? std::min(step, of) : lastStep;
  statusText = of == 0 ? desc
                       : QString("Step %0 / %1: ").arg(shown + 1).arg(of + 1) + desc;
  return changed;
}

QString ProgressReportState::remainingTimeText(double percent) const {
  // Before the first step the estimate has no start: say nothing.
  if (!stepStarted_ || percent == 0) return QString();
  // 30 s elapsed at 25 % give 30000 * 100 / 25 - 30000 = 90000 ms left.
  const auto elapsed = static_cast<double>(static_cast<std::uint64_t>(clock_() - stepStart_));
  const auto remaining = static_cast<qint64>(elapsed * 100 / percent - elapsed);
  const QString text = QTimeSpan(remaining).toApproximateString(
      3, Qt::Seconds | Qt::Minutes | Qt::Hours | Qt::Days | Qt::Weeks);
  if (text.isEmpty()) return QString();
  return statusText + "\n About " + text + " left for this step";
}

void ProgressReportState::reset() {
  messages.clear();
  hasError = false;
  statusText.clear();
  rangePending = true;
  lastStep = -1;
}

namespace {

// The work with its errors turned into the callback's.
std::function<void()> progressReportStateGuarded(std::function<void()> work, tavri::Callback& callback,
                                                 std::atomic<bool>& hasError, std::function<void()> returned) {
  return [work = std::move(work), &callback, &hasError, returned = std::move(returned)] {
    auto fail = [&](const std::string& text) {
      // Set before the report, so whoever receives the error already finds the flag.
      hasError = true;
      callback.error(text);
    };
    try {
      work();
    } catch (const tavri::ms::storage::hdf5::Hdf5Exception& e) {
      fail(QString("Error accessing the dataset, is the disk still available and has memory left? Message: %0")
               .arg(QString::fromStdString(e.what()))
               .toStdString());
    } catch (const std::exception& e) {
      fail(e.what());
    } catch (...) {
      fail("Unknown Error Occured!");
    }
    returned();
  };
}

}  // namespace

std::future<void> startProgressWork(std::function<void()> work, tavri::Callback& callback,
                                    std::atomic<bool>& hasError, std::function<void()> returned) {
  // The future of std::async waits for the work in its destructor, so a caller that drops it
  // blocks there.
  return std::async(std::launch::async,
                    progressReportStateGuarded(std::move(work), callback, hasError, std::move(returned)));
}

std::future<void> startProgressWorkOnKeptThread(std::function<void()> work, tavri::Callback& callback,
                                                std::atomic<bool>& hasError) {
  // The guard also meets the rule of start() that the work must not throw.
  return ProgressWorkThreads::shared().start(progressReportStateGuarded(std::move(work), callback, hasError, [] {}));
}

std::future<void> runProgressWorkHere(std::function<void()> work, tavri::Callback& callback,
                                      std::atomic<bool>& hasError) {
  progressReportStateGuarded(std::move(work), callback, hasError, [] {})();
  std::promise<void> done;
  done.set_value();
  return done.get_future();
}
