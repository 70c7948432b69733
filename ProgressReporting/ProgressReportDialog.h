#pragma once

#include <QProgressDialog>
#include <QString>
#include <QStringList>

#include <functional>

#include "Common/QtCallback.h"
#include "ProgressReporting/ProgressReportState.h"

class TaskbarProgress;

/// A modal progress dialog for work that runs in the background: `run` returns when the work
/// has returned; no exception of the work leaves it (ask `hasError` and `getMessages`).
/// Escape does not close it; Cancel asks first and then sets the callback's cancel flag.
class ProgressReportDialog : public QProgressDialog {
  Q_OBJECT

public:
  explicit ProgressReportDialog(QWidget* parent = nullptr);
  ~ProgressReportDialog() override;

  /// Runs the work on a background thread; the dialog shows only if the work takes longer
  /// than delay milliseconds, and closes when it finishes, fails or returns.
  void run(std::function<void()> work, int delay = 0);
  /// As run, for work that is mostly quick: no dialog exists while the work is within the
  /// delay. One is built when the delay has passed (it shows at once and can be cancelled) or
  /// when the work has a warning or an error to report, which then reach the user as run
  /// reports them. True when the work failed. Work too small to keep the user waiting runs on
  /// the calling thread (onCallingThread), without the hand-over to a kept thread and back; its
  /// reports reach the user as a quick work's do.
  static bool runDeferred(const std::function<void(tavri::Callback&)>& work, int delay, bool onCallingThread = false);
  QtCallback& getCallback();
  void disableCancel();
  bool hasError() const;
  QStringList getMessages() const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  /// Tests: another clock for the remaining-time estimate.
  void setClock(ProgressReportState::Clock clock);
  const TaskbarProgress& getTaskbarProgress() const { return *taskbar_; }

public Q_SLOTS:
  void onProgressChanged(double percent);
  void onStatusChanged(int step, int of, QString desc);
  void onErrorOccured(QString errorMessage);
  void onWarningOccured(QString errorMessage);
  void onFinishedWork();
  void onCancelPressed();

private:
  ProgressReportState state_;
  QtCallback callback_;
  TaskbarProgress* taskbar_;
  bool workReturned_ = false;
};
