/*
 * Shows the reports of a work in an embedded panel and lets the user cancel it. run starts the
 * work on another thread and processes events until it is over; signals emitted on the work's
 * thread are queued to the panel's thread and change the display there. A status report with a new
 * step turns the bar busy, and the next progress report gives it a range again. Cancel goes the
 * other way, through confirmCancel and cancelConfirmed to the flag of every connected callback.
 */
#include "ProgressReporting/ProgressReportWidget.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <utility>

#include "Common/ErrorText.h"
#include "Common/platform/TaskbarProgress.h"
#include "Common/showErrorBox.h"
#include "ProgressReporting/confirmCancel.h"
#include "tavri/utils/Logger.h"
#include "ui_ProgressReportWidget.h"

namespace {
const tavri::utils::Logger progressReportWidgetLog("ProgressReportWidget");
// The panel keeps its window responsive: events are processed at least this often.
constexpr int ProgressReportWidgetPollMs = 25;
}  // namespace

ProgressReportWidget::ProgressReportWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ProgressReportWidget>()), taskbar_(new TaskbarProgress(this)) {
  // setupUi also connects on_cancelButton_clicked, by its name.
  ui_->setupUi(this);
  setTaskbarWindow(parent);
  connectCallback(&callback_);
}

ProgressReportWidget::~ProgressReportWidget() = default;

void ProgressReportWidget::run(std::function<void()> work) {
  state_.hasError = false;
  canceled_ = false;
  callback_.setCancelled(false);
  state_.messages.clear();
  ui_->progressBar->reset();
  ui_->progressBar->setEnabled(true);
  ui_->cancelButton->setEnabled(true);
  auto done = startProgressWork(std::move(work), callback_, state_.hasError, [] {});
  // Each turn handles the waiting events, then sleeps up to 25 ms or until the work is over, so a
  // click on Cancel gets through before run returns. The panel's slots therefore run inside this
  // call.
  do {
    QCoreApplication::processEvents();
  } while (done.wait_for(std::chrono::milliseconds(ProgressReportWidgetPollMs)) != std::future_status::ready);
  done.get();
  // Reports queued just before the work ended are delivered here: they reach the messages before
  // run returns, and a late status cannot overwrite the text set below.
  QCoreApplication::processEvents();
  if (canceled_) {
    ui_->statusLabel->setText("Canceled");
    // A range other than 0, 0 ends the busy display that Cancel started.
    ui_->progressBar->setRange(0, 1);
    ui_->progressBar->setValue(0);
    ui_->progressBar->setEnabled(false);
  }
}

void ProgressReportWidget::reset() {
  state_.reset();
  finished_ = false;
  callback_.clear();
}

void ProgressReportWidget::connectCallback(QtCallback* callback) {
  connect(callback, &QtCallback::progressChanged, this, &ProgressReportWidget::onProgressChanged);
  connect(callback, &QtCallback::statusChanged, this, &ProgressReportWidget::onStatusChanged);
  connect(callback, &QtCallback::finishedWork, this, &ProgressReportWidget::onFinishedWork);
  connect(callback, &QtCallback::errorOccured, this, &ProgressReportWidget::onErrorOccured);
  connect(callback, &QtCallback::warningOccured, this, &ProgressReportWidget::onWarningOccured);
  // Direct, so the flag is set before the emit returns. The callback is held as a bare pointer and
  // has to live as long as the panel can confirm a cancel.
  connect(this, &ProgressReportWidget::cancelConfirmed, this, [callback] { callback->setCancelled(true); },
          Qt::DirectConnection);
}

void ProgressReportWidget::setErrorWording(std::function<ErrorText(const QString&)> wording) {
  errorWording_ = std::move(wording);
}

void ProgressReportWidget::setTaskbarWindow(QWidget* widget) {
  QWidget* top = widget ? widget->window() : window();
  // windowHandle() is null until the top-level widget has its native window.
  taskbar_->setWindow(top->windowHandle());
}

QtCallback& ProgressReportWidget::getCallback() {
  return callback_;
}

QStringList ProgressReportWidget::getMessages() const {
  return state_.messages;
}

bool ProgressReportWidget::isFinished() const {
  return finished_;
}

bool ProgressReportWidget::wasCanceled() const {
  return canceled_;
}

void ProgressReportWidget::setClock(ProgressReportState::Clock clock) {
  state_.setClock(std::move(clock));
}

void ProgressReportWidget::onProgressChanged(double percent) {
  finished_ = false;
  // The first progress report after a new step ends the busy display. The bar counts in tenths of
  // a percent: 137.5 leaves a part of 37.5 and gives the value 375.
  if (state_.rangePending) {
    ui_->progressBar->setRange(0, 1000);
    taskbar_->setRange(0, 1000);
    state_.rangePending = false;
  }
  // A full 100 % (or 0 %) changes nothing here: only the part of the step still running shows.
  const double part = std::fmod(percent, 100.0);
  if (part <= 0) return;
  const int value = static_cast<int>(part * 10);
  ui_->progressBar->setValue(value);
  taskbar_->setValue(value);
  const QString line = state_.remainingTimeText(part);
  if (!line.isEmpty()) ui_->statusLabel->setText(line);
}

void ProgressReportWidget::onStatusChanged(int step, int of, QString desc) {
  ui_->cancelButton->setEnabled(true);
  if (state_.takeStatus(step, of, desc)) {
    // The range 0, 0 is Qt's busy display; a step without progress reports stays that way.
    ui_->progressBar->setRange(0, 0);
    taskbar_->setRange(0, 0);
    taskbar_->show();
  }
  ui_->statusLabel->setText(state_.statusText);
  progressReportWidgetLog.info() << state_.statusText.toStdString();
}

void ProgressReportWidget::onErrorOccured(QString errorMessage) {
  state_.hasError = true;
  // An error that arrives while the box of an earlier one is open sets hasError and nothing else:
  // no box, no message, no log entry.
  if (state_.errorBoxShown) return;
  state_.errorBoxShown = true;
  alertActiveWindow();
  // The caller and the user get the message; the log keeps the whole text.
  const ErrorText error = errorWording_ ? errorWording_(errorMessage) : ErrorText(errorMessage);
  state_.messages.append(error.getMessage());
  showErrorBox(this, QMessageBox::Critical, tr("Error occured"), error);
  taskbar_->hide();
  state_.errorBoxShown = false;
  progressReportWidgetLog.error() << errorMessage.toStdString();
}

void ProgressReportWidget::onWarningOccured(QString errorMessage) {
  state_.messages.append(ErrorText(errorMessage).getMessage());
  progressReportWidgetLog.warning() << errorMessage.toStdString();
}

void ProgressReportWidget::onFinishedWork() {
  finished_ = true;
  ui_->progressBar->setValue(ui_->progressBar->maximum());
  ui_->statusLabel->setText(tr("Successfully finished"));
  // The next status report or the next run enables it again.
  ui_->cancelButton->setEnabled(false);
  taskbar_->hide();
  alertActiveWindow();
  progressReportWidgetLog.info() << "Finished";
}

void ProgressReportWidget::on_cancelButton_clicked() {
  if (!confirmCancel(this, callback_)) return;
  ui_->cancelButton->setEnabled(false);
  canceled_ = true;
  ui_->progressBar->setRange(0, 0);
  ui_->statusLabel->setText("Please wait, canceling...");
  // confirmCancel has already set the flag of callback_; the signal passes the cancel on to the
  // callbacks connected from outside. canceled_ is for run, which writes the final text once the
  // work has returned.
  Q_EMIT cancelConfirmed();
}

void ProgressReportWidget::alertActiveWindow() {
  if (QWidget* active = QApplication::activeWindow()) QApplication::alert(active);
}
