#include "ProgressReporting/ProgressReportDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWindow>

#include "Common/ErrorText.h"
#include "Common/WindowFlags.h"
#include "Common/platform/TaskbarProgress.h"
#include "Common/showErrorBox.h"
#include "ProgressReporting/confirmCancel.h"
#include "tavri/utils/Logger.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {
const tavri::utils::Logger progressReportDialogLog("ProgressReportDialog");

// The work's reports while no dialog exists: kept in order, handed to the dialog's callback once
// there is one; from then on every report goes straight to it.
class ProgressReportDialogRelay : public tavri::Callback {
public:
  bool progress(double percent) override {
    tavri::Callback* target = attached();
    return target != nullptr && target->progress(percent);
  }
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (target_) {
      target_->status(step, lastStepIndex, text);
      return;
    }
    reports_.push_back({Kind::Status, step, lastStepIndex, text});
  }
  void warning(const std::string& text) override { keepOrPass(Kind::Warning, text); }
  void finished() override { keepOrPass(Kind::Finished, {}); }
  bool isCancelled() override {
    tavri::Callback* target = attached();
    return target != nullptr && target->isCancelled();
  }

  /// A warning or an error is waiting for the user.
  bool hasNews() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Report& report : reports_) {
      if (report.kind == Kind::Warning || report.kind == Kind::Error) return true;
    }
    return false;
  }
  /// What the dialog would have logged of the kept reports.
  void log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    ProgressReportState state;
    for (const Report& report : reports_) {
      if (report.kind == Kind::Status) {
        state.takeStatus(static_cast<int>(report.step), static_cast<int>(report.lastStepIndex),
                         QString::fromStdString(report.text));
        progressReportDialogLog.info() << state.statusText.toStdString();
      } else if (report.kind == Kind::Finished) {
        progressReportDialogLog.info() << "Finished";
      }
    }
  }
  void attach(tavri::Callback& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Report& report : reports_) {
      switch (report.kind) {
        case Kind::Status: target.status(report.step, report.lastStepIndex, report.text); break;
        case Kind::Warning: target.warning(report.text); break;
        case Kind::Finished: target.finished(); break;
        case Kind::Error: target.error(report.text); break;
      }
    }
    reports_.clear();
    target_ = &target;
  }

protected:
  void onError(const std::string& text) override { keepOrPass(Kind::Error, text); }

private:
  enum class Kind { Status, Warning, Finished, Error };
  struct Report {
    Kind kind;
    std::uint64_t step;
    std::uint64_t lastStepIndex;
    std::string text;
  };

  void keepOrPass(Kind kind, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!target_) {
      reports_.push_back({kind, 0, 0, text});
    } else if (kind == Kind::Warning) {
      target_->warning(text);
    } else if (kind == Kind::Finished) {
      target_->finished();
    } else {
      target_->error(text);
    }
  }
  // Progress and cancellation checks may wait while the user answers the cancel question:
  // never under the lock.
  tavri::Callback* attached() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return target_;
  }

  mutable std::mutex mutex_;
  std::vector<Report> reports_;
  tavri::Callback* target_ = nullptr;
};

// The user sees that the program is not stuck while the work winds down after its dialog closed.
void progressReportDialogWaitInBox(const std::future<void>& done) {
  QMessageBox waiting(QMessageBox::NoIcon, "Waiting for process", "Waiting for process to return.",
                      QMessageBox::NoButton, nullptr, Qt::CustomizeWindowHint);
  // Without this the box adds an OK button of its own when shown.
  waiting.setStandardButtons(QMessageBox::NoButton);
  waiting.setModal(true);
  waiting.show();
  QCoreApplication::processEvents();
  done.wait();
  waiting.hide();
}

}  // namespace

ProgressReportDialog::ProgressReportDialog(QWidget* parent)
    : QProgressDialog(parent), taskbar_(new TaskbarProgress(this)) {
  setWindowFlags(withoutCloseAndHelpButtons(windowFlags()));
  installEventFilter(this);
  setMinimumDuration(0);
  setWindowTitle("Progress");
  setMinimumWidth(500);
  setAutoReset(false);
  setModal(true);
  QWidget* top = parent ? parent->window() : this;
  taskbar_->setWindow(top->windowHandle());
  disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
  connect(this, &QProgressDialog::canceled, this, &ProgressReportDialog::onCancelPressed);
  connect(&callback_, &QtCallback::progressChanged, this, &ProgressReportDialog::onProgressChanged);
  connect(&callback_, &QtCallback::statusChanged, this, &ProgressReportDialog::onStatusChanged);
  connect(&callback_, &QtCallback::finishedWork, this, &ProgressReportDialog::onFinishedWork);
  connect(&callback_, &QtCallback::errorOccured, this, &ProgressReportDialog::onErrorOccured);
  connect(&callback_, &QtCallback::warningOccured, this, &ProgressReportDialog::onWarningOccured);
}

ProgressReportDialog::~ProgressReportDialog() = default;

void ProgressReportDialog::run(std::function<void()> work, int delay) {
  state_.hasError = false;
  state_.messages.clear();
  reset();
  workReturned_ = false;
  auto done = startProgressWork(std::move(work), callback_, state_.hasError, [this] {
    // A work that returns without finishing or failing must not keep the dialog modal.
    QMetaObject::invokeMethod(this, [this] {
      workReturned_ = true;
      if (isVisible()) hide();
    }, Qt::QueuedConnection);
  });
  bool shown = false;
  if (done.wait_for(std::chrono::milliseconds(std::max(delay, 0))) != std::future_status::ready) {
    shown = true;
    if (!workReturned_) exec();
    // Most work returns as it reports its end: the box is only for work that is still running.
    if (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) progressReportDialogWaitInBox(done);
  }
  done.get();
  if (shown) {
    QCoreApplication::processEvents();
  } else {
    // Quick work: the queued calls (the callback's reports, storage notifications) run now, but
    // not the paints: flushing those would draw the whole window in the middle of the caller's
    // change, and the event loop draws it once the change is complete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
  hide();
}

bool ProgressReportDialog::runDeferred(const std::function<void(tavri::Callback&)>& work, int delay,
                                       bool onCallingThread) {
  ProgressReportDialogRelay relay;
  std::atomic<bool> failed{false};
  // Deferred work is mostly the quick kind (an ion image's read): a kept thread runs it, or the
  // calling thread when it is too small to keep the user waiting.
  const auto relayed = [&work, &relay] { work(relay); };
  auto done = onCallingThread ? runProgressWorkHere(relayed, relay, failed)
                              : startProgressWorkOnKeptThread(relayed, relay, failed);
  const bool quick = done.wait_for(std::chrono::milliseconds(std::max(delay, 0))) == std::future_status::ready;
  if (quick) {
    // As run does: the work's queued calls now, the paints later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (!relay.hasNews()) {
      relay.log();
      return failed || relay.hasError();
    }
  }
  // The dialog takes the kept reports and waits for the work on its own thread: a quick work's
  // warnings and errors arrive as in a quick run, a long work's dialog shows at once.
  ProgressReportDialog dialog;
  dialog.run(
      [&relay, &dialog, &done] {
        relay.attach(dialog.getCallback());
        done.wait();
      },
      quick ? delay : 0);
  return failed || relay.hasError() || dialog.hasError();
}

QtCallback& ProgressReportDialog::getCallback() {
  return callback_;
}

void ProgressReportDialog::disableCancel() {
  disconnect(this, &QProgressDialog::canceled, this, &ProgressReportDialog::onCancelPressed);
  setCancelButton(nullptr);
}

bool ProgressReportDialog::hasError() const {
  return state_.hasError;
}

QStringList ProgressReportDialog::getMessages() const {
  return state_.messages;
}

bool ProgressReportDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
      event->type() == QEvent::ShortcutOverride) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
  }
  return QProgressDialog::eventFilter(watched, event);
}

void ProgressReportDialog::setClock(ProgressReportState::Clock clock) {
  state_.setClock(std::move(clock));
}

void ProgressReportDialog::onProgressChanged(double percent) {
  if (state_.rangePending) {
    setRange(0, 1000);
    taskbar_->setRange(0, 1000);
    state_.rangePending = false;
  }
  const int value = static_cast<int>(percent * 10);
  setValue(value);
  taskbar_->setValue(value);
  const QString line = state_.remainingTimeText(percent);
  if (!line.isEmpty()) setLabelText(line);
}

void ProgressReportDialog::onStatusChanged(int step, int of, QString desc) {
  if (state_.takeStatus(step, of, desc)) {
    setRange(0, 0);
    taskbar_->setRange(0, 0);
    taskbar_->show();
  }
  setLabelText(state_.statusText);
  progressReportDialogLog.info() << state_.statusText.toStdString();
}

void ProgressReportDialog::onErrorOccured(QString errorMessage) {
  state_.hasError = true;
  if (state_.errorBoxShown) return;
  state_.errorBoxShown = true;
  // The caller and the user get the message; the log keeps the whole text.
  const ErrorText error(errorMessage);
  state_.messages.append(error.getMessage());
  // An error found before the work starts comes while the dialog is still hidden: a box over a
  // hidden window would open wherever that window would be, not over the one the user sees.
  QWidget* owner = isVisible() || !parentWidget() ? this : parentWidget()->window();
  showErrorBox(owner, QMessageBox::Critical, "Error occured", error);
  hide();
  taskbar_->hide();
  state_.errorBoxShown = false;
  progressReportDialogLog.error() << errorMessage.toStdString();
}

void ProgressReportDialog::onWarningOccured(QString errorMessage) {
  state_.messages.append(ErrorText(errorMessage).getMessage());
  progressReportDialogLog.warning() << errorMessage.toStdString();
}

void ProgressReportDialog::onFinishedWork() {
  taskbar_->hide();
  hide();
  progressReportDialogLog.info() << "Finished";
}

void ProgressReportDialog::onCancelPressed() {
  if (confirmCancel(this, callback_)) cancel();
}
