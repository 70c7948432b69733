#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <future>

#include "tavri/Callback.h"

/// What the progress dialog and the progress panel both keep of a run: the step shown, the
/// status line, the step's start for the remaining-time estimate, the collected messages.
class ProgressReportState {
public:
  /// Milliseconds of a monotonic clock.
  using Clock = std::function<qint64()>;

  ProgressReportState();
  void setClock(Clock clock);

  /// Takes a status report; true when the step changed (the display goes busy and the
  /// next progress report sets the range again).
  bool takeStatus(int step, int of, const QString& desc);
  /// The status line with the remaining time of the step at this percentage, or empty when
  /// there is nothing to say yet.
  QString remainingTimeText(double percent) const;
  /// Back to the state before the first report.
  void reset();

  std::atomic<bool> hasError{false};
  qint64 lastStep = -1;
  bool rangePending = true;
  bool errorBoxShown = false;
  QString statusText;
  QStringList messages;

private:
  Clock clock_;
  qint64 stepStart_ = 0;
  bool stepStarted_ = false;
};

/// Runs the work on a background thread; whatever it throws becomes an error of the callback
/// (and sets hasError). `returned` is called on that thread when the work is over.
std::future<void> startProgressWork(std::function<void()> work, tavri::Callback& callback,
                                    std::atomic<bool>& hasError, std::function<void()> returned);
/// As startProgressWork, on one of the threads kept for such work (ProgressWorkThreads): for
/// work that runs often and briefly, where a thread's start and end would be much of its time.
std::future<void> startProgressWorkOnKeptThread(std::function<void()> work, tavri::Callback& callback,
                                                std::atomic<bool>& hasError);
/// As startProgressWork, on the calling thread: the future is ready once the work has returned.
std::future<void> runProgressWorkHere(std::function<void()> work, tavri::Callback& callback,
                                      std::atomic<bool>& hasError);
