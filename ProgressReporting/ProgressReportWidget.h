#pragma once

#include <memory>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "Common/ErrorText.h"
#include "Common/QtCallback.h"
#include "ProgressReporting/ProgressReportState.h"

class TaskbarProgress;

namespace Ui {
class ProgressReportWidget;
}

/// An embeddable progress panel: status line, progress bar and cancel button. `run` keeps the
/// window responsive while the work runs in the background; the task list shows a task's
/// callback through `connectCallback`.
class ProgressReportWidget : public QWidget {
  Q_OBJECT

public:
  explicit ProgressReportWidget(QWidget* parent = nullptr);
  ~ProgressReportWidget() override;

  void run(std::function<void()> work);
  /// Ready for a new run: no messages, no error, no status, the next report sets the range.
  void reset();
  void connectCallback(QtCallback* callback);
  /// How an error that arrives reads in the box and the messages; by default as ErrorText
  /// splits the text. The task list lets the task word its failure.
  void setErrorWording(std::function<ErrorText(const QString&)> wording);
  void setTaskbarWindow(QWidget* widget);
  QtCallback& getCallback();
  QStringList getMessages() const;
  bool isFinished() const;
  bool wasCanceled() const;

  /// Tests: another clock for the remaining-time estimate.
  void setClock(ProgressReportState::Clock clock);
  const TaskbarProgress& getTaskbarProgress() const { return *taskbar_; }

Q_SIGNALS:
  void cancelConfirmed();

public Q_SLOTS:
  void onProgressChanged(double percent);
  void onStatusChanged(int step, int of, QString desc);
  void onErrorOccured(QString errorMessage);
  void onWarningOccured(QString errorMessage);
  void onFinishedWork();
  void on_cancelButton_clicked();

private:
  void alertActiveWindow();

  std::unique_ptr<Ui::ProgressReportWidget> ui_;
  bool canceled_ = false;
  bool finished_ = false;
  ProgressReportState state_;
  QtCallback callback_;
  TaskbarProgress* taskbar_;
  std::function<ErrorText(const QString&)> errorWording_;
};
