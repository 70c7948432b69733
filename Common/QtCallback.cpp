/*
 * Passes progress, status and messages of running work on as Qt signals and hands the cancel flag
 * back to it. Between hold() and release(), other threads that call progress() or isCancelled()
 * block in waitWhileHeld().
 */
#include "Common/QtCallback.h"

#include <QThread>

namespace {
// Reports closer together than this are dropped: the receivers repaint on each one.
constexpr qint64 QtCallbackThrottleMs = 100;
}  // namespace

QtCallback::QtCallback(QObject* parent) : QObject(parent) {
  timer_.start();
  clock_ = [this] { return timer_.elapsed(); };
  // Throttling counts from construction, so progress within the first 100 ms is not reported.
  lastReport_ = clock_();
}

QtCallback::QtCallback(QObject* parent, Clock clock) : QObject(parent), clock_(std::move(clock)) {
  timer_.start();
  lastReport_ = clock_();
}

QtCallback::~QtCallback() { release(); }

bool QtCallback::progress(double percent) {
  waitWhileHeld();
  const qint64 now = clock_();
  if (now - lastReport_ > QtCallbackThrottleMs) {
    lastReport_ = now;
    Q_EMIT progressChanged(percent);
  }
  // Returned for dropped reports too, so a cancel does not wait for the throttle.
  return cancelled_;
}

void QtCallback::status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) {
  Q_EMIT statusChanged(static_cast<int>(step), static_cast<int>(lastStepIndex),
                       QString::fromStdString(text));
}

void QtCallback::warning(const std::string& text) {
  Q_EMIT warningOccured(QString::fromStdString(text));
}

void QtCallback::finished() {
  Q_EMIT finishedWork();
}

bool QtCallback::isCancelled() {
  // Waits first, so that a cancel set during the hold is seen on release.
  waitWhileHeld();
  return cancelled_;
}

void QtCallback::clear() {
  cancelled_ = false;
  tavri::Callback::clear();
}

void QtCallback::setCancelled(bool b) {
  cancelled_ = b;
}

void QtCallback::onError(const std::string& text) {
  Q_EMIT errorOccured(QString::fromStdString(text));
}

void QtCallback::hold() {
  const std::lock_guard<std::mutex> lock(holdMutex_);
  held_ = true;
}

void QtCallback::release() {
  {
    // Changed under the mutex, so a waiter between its test and its sleep cannot miss the wake-up.
    const std::lock_guard<std::mutex> lock(holdMutex_);
    held_ = false;
  }
  released_.notify_all();
}

void QtCallback::setHoldWait(HoldWait wait) {
  holdWait_ = std::move(wait);
}

void QtCallback::waitWhileHeld() {
  // The thread that holds and releases would wait for itself.
  if (!held_ || QThread::currentThread() == thread()) return;
  const auto waitForRelease = [this] {
    std::unique_lock<std::mutex> lock(holdMutex_);
    released_.wait(lock, [this] { return !held_; });
  };
  // The hook is given the wait as a callable and has to run it; if it returns without doing so,
  // the thread carries on despite the hold.
  if (holdWait_) {
    holdWait_(waitForRelease);
  } else {
    waitForRelease();
  }
}
