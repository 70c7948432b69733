/*
 * Turns the reports of a work into Qt signals and gives the cancel flag back to it. Nothing is
 * shown here: the receivers of the signals do that, in their own thread when the connection is
 * queued.
 */
#include "ProgressReporting/QtCallback.h"

namespace {
// Reports closer together than this are dropped: the receivers repaint on each one.
constexpr qint64 QtCallbackThrottleMs = 100;
}  // namespace

QtCallback::QtCallback(QObject* parent) : QObject(parent) {
  timer_.start();
  clock_ = [this] { return timer_.elapsed(); };
  lastReport_ = clock_();
}

QtCallback::QtCallback(QObject* parent, Clock clock) : QObject(parent), clock_(std::move(clock)) {
  timer_.start();
  lastReport_ = clock_();
}

QtCallback::~QtCallback() = default;

bool QtCallback::progress(double percent) {
  const qint64 now = clock_();
  // Measured from the last report sent, at first from construction: of reports at 60, 100 and 101
  // ms only the last passes. The cancel flag is returned for a dropped report too.
  if (now - lastReport_ > QtCallbackThrottleMs) {
    lastReport_ = now;
    Q_EMIT progressChanged(percent);
  }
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
