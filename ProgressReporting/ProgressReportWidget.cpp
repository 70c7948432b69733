#include "ProgressReporting/ProgressReportWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

#include "Common/ErrorText.h"
#include "Common/platform/TaskbarProgress.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "tavri/utils/Logger.h"

namespace {
const tavri::utils::Logger progressReportWidgetLog("ProgressReportWidget");
// The panel keeps its window responsive: events are processed at least this often.
constexpr int ProgressReportWidgetPollMs = 25;
}  // namespace

ProgressReportWidget::ProgressReportWidget(QWidget* parent)
    : QWidget(parent), taskbar_(new TaskbarProgress(this)) {
  if (objectName().isEmpty()) setObjectName("ProgressReportWidget");
  resize(400, 43);
  setWindowTitle("Form");
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName("verticalLayout");
  verticalLayout->setSpacing(6);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName("statusLabel");
  statusLabel_->setFrameShape(QFrame::NoFrame);
  statusLabel_->setAlignment(Qt::AlignCenter);
  statusLabel_->setText("Status");
  verticalLayout->addWidget(statusLabel_);
  auto* horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName("horizontalLayout");
  horizontalLayout->setSpacing(0);
  int left = 0, top = 0, right = 0, bottom = 0;
  horizontalLayout->getContentsMargins(&left, &top, &right, &bottom);
  horizontalLayout->setContentsMargins(left, top, right, 0);
  verticalLayout->addLayout(horizontalLayout);
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName("progressBar");
  progressBar_->setMaximum(1000);
  progressBar_->setValue(0);
  progressBar_->setAlignment(Qt::AlignCenter);
  horizontalLayout->addWidget(progressBar_);
  cancelButton_ = new QToolButton(this);
  cancelButton_->setObjectName("cancelButton");
  cancelButton_->setText(QString());
  cancelButton_->setIcon(QIcon(":/Toolbars/ClearText"));
  horizontalLayout->addWidget(cancelButton_);
  QMetaObject::connectSlotsByName(this);

  setTaskbarWindow(parent);
  connectCallback(&callback_);
}

ProgressReportWidget::~ProgressReportWidget() = default;

void ProgressReportWidget::run(std::function<void()> work) {
  state_.hasError = false;
  canceled_ = false;
  callback_.setCancelled(false);
  state_.messages.clear();
  progressBar_->reset();
  progressBar_->setEnabled(true);
  cancelButton_->setEnabled(true);
  auto done = startProgressWork(std::move(work), callback_, state_.hasError, [] {});
  do {
    QCoreApplication::processEvents();
  } while (done.wait_for(std::chrono::milliseconds(ProgressReportWidgetPollMs)) != std::future_status::ready);
  done.get();
  QCoreApplication::processEvents();
  if (canceled_) {
    statusLabel_->setText("Canceled");
    progressBar_->setRange(0, 1);
    progressBar_->setValue(0);
    progressBar_->setEnabled(false);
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
  connect(this, &ProgressReportWidget::cancelConfirmed, this, [callback] { callback->setCancelled(true); },
          Qt::DirectConnection);
}

void ProgressReportWidget::setTaskbarWindow(QWidget* widget) {
  QWidget* top = widget ? widget->window() : window();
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
  if (state_.rangePending) {
    progressBar_->setRange(0, 1000);
    taskbar_->setRange(0, 1000);
    state_.rangePending = false;
  }
  // A full 100 % (or 0 %) changes nothing here: only the part of the step still running shows.
  const double part = std::fmod(percent, 100.0);
  if (part <= 0) return;
  const int value = static_cast<int>(part * 10);
  progressBar_->setValue(value);
  taskbar_->setValue(value);
  const QString line = state_.remainingTimeText(part);
  if (!line.isEmpty()) statusLabel_->setText(line);
}

void ProgressReportWidget::onStatusChanged(int step, int of, QString desc) {
  cancelButton_->setEnabled(true);
  if (state_.takeStatus(step, of, desc)) {
    progressBar_->setRange(0, 0);
    taskbar_->setRange(0, 0);
    taskbar_->show();
  }
  statusLabel_->setText(state_.statusText);
  progressReportWidgetLog.info() << state_.statusText.toStdString();
}

void ProgressReportWidget::onErrorOccured(QString errorMessage) {
  state_.hasError = true;
  if (state_.errorBoxShown) return;
  state_.errorBoxShown = true;
  alertActiveWindow();
  // The caller and the user get the message; the log keeps the whole text.
  const ErrorText error(errorMessage);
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
  progressBar_->setValue(progressBar_->maximum());
  statusLabel_->setText(tr("Successfully finished"));
  cancelButton_->setEnabled(false);
  taskbar_->hide();
  alertActiveWindow();
  progressReportWidgetLog.info() << "Finished";
}

void ProgressReportWidget::on_cancelButton_clicked() {
  // The work waits while the user decides: nothing is written meanwhile that a Yes throws away.
  callback_.hold();
  const auto answer = prompts().question(this, tr("Question"), tr("Do you really want to cancel?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (answer != QMessageBox::Yes) {
    callback_.release();
    return;
  }
  cancelButton_->setEnabled(false);
  canceled_ = true;
  callback_.setCancelled(true);
  callback_.release();
  progressBar_->setRange(0, 0);
  statusLabel_->setText("Please wait, canceling...");
  Q_EMIT cancelConfirmed();
}

void ProgressReportWidget::alertActiveWindow() {
  if (QWidget* active = QApplication::activeWindow()) QApplication::alert(active);
}
