/*
 * Shows one task from its queueing to its outcome, on a stack of pages. The processor's signals
 * report on all tasks, so each handler first compares the task with its own. Errors arrive through
 * the task's callback before the finish, and a flag carries them over to the finish handler, which
 * then chooses between failed, cancelled, finished with warnings and finished. For a module task
 * the finish also lists the results, and the model's update signal keeps that list in step with
 * the project.
 */
#include "src/Modules/TaskProgressWidget.h"

#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Common/ErrorText.h"
#include "Common/tasks/TaskProcessor.h"
#include "ProgressReporting/ProgressReportWidget.h"
#include "Storage/StorageObjectDescription.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "ui_TaskProgressWidget.h"

TaskProgressWidget::TaskProgressWidget(std::shared_ptr<Task> task, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TaskProgressWidget>()), task_(std::move(task)) {
  ui_->setupUi(this);
  // The movie is a child of this widget, so it is freed along with it.
  movie_ = new QMovie(":/TaskWidget/ProcessingMovie", QByteArray(), this);
  movie_->setScaledSize(QSize(32, 32));
  ui_->progressIconLabel->setMovie(movie_);
  // The click comes from a child of this widget, so the deletion waits for the event loop. Closing
  // the entry does not cancel the task; it drops this widget's share of it.
  connect(ui_->closeButton, &QToolButton::clicked, this, &QObject::deleteLater);
  connect(ui_->closeButton2, &QToolButton::clicked, this, &QObject::deleteLater);
  ui_->nameLabel->setText(task_->getName());
  connect(&task_->callback, &QtCallback::errorOccured, this, &TaskProgressWidget::onTaskErrorOccured);
  auto& processor = TaskProcessor::instance();
  connect(&processor, &TaskProcessor::removedTask, this, &TaskProgressWidget::onTaskProcessorRemovedTask);
  connect(&processor, &TaskProcessor::startingTask, this, &TaskProgressWidget::onTaskProcessorStartedTask);
  connect(&processor, &TaskProcessor::finishedTask, this, &TaskProgressWidget::onTaskProcessorFinishedTask);
  // The progress widget also gathers the messages that the finish handler later shows as warnings.
  ui_->progressWidget->connectCallback(&task_->callback);
  // The lambda holds its own share of the task, so the wording does not depend on this widget's
  // member.
  ui_->progressWidget->setErrorWording(
      [task = task_](const QString& reported) { return task->describeError(reported); });
  movie_->start();
  ui_->stackedWidget->setCurrentIndex(WAITING_PAGE);
  ui_->warningsLabel->hide();
}

TaskProgressWidget::~TaskProgressWidget() = default;

void TaskProgressWidget::setModel(TavriLabModel* model) {
  // Without this, setting a model again would leave the old connection in place and each update
  // would arrive from both, or twice from the same one.
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (!model_) return;
  // The lambda passes the signal's enumeration on as the int the slot takes, which lets the header
  // do with a forward declaration of the model.
  connect(model_, &TavriLabModel::storageUpdated, this,
          [this](std::string id, std::string type, TavriLabModel::StorageUpdateType updateType) {
            onStorageUpdated(std::move(id), std::move(type), updateType);
          });
  // Called while the processor's queue is locked: this reads the project, never the processor.
  if (const auto* task = dynamic_cast<const ModuleTask*>(task_.get())) {
    setToolTip(StorageObjectDescription(task->getMetaInformation(), model_->getStorage().get(), 3).toHtml());
  }
}

// Also true for a task that was never scheduled, since it is neither in the queue nor current.
bool TaskProgressWidget::isDone() const {
  const auto& processor = TaskProcessor::instance();
  return !processor.isQueued(task_) && !processor.isCurrentTask(task_);
}

// Sets the flag that makes the finish handler leave this page up instead of turning to the result
// page.
void TaskProgressWidget::onTaskErrorOccured(QString message) {
  // The task processor has logged the whole text.
  ui_->errorLabel->setText(task_->describeError(message).getMessage());
  ui_->stackedWidget->setCurrentIndex(ERROR_PAGE);
  errorReported_ = true;
}

// Shared pointers are compared by address, so two tasks of the same name are still told apart. The
// deletion is deferred because this runs inside a signal delivered to the widget.
void TaskProgressWidget::onTaskProcessorRemovedTask(std::shared_ptr<Task> task) {
  if (task != task_) return;
  deleteLater();
}

void TaskProgressWidget::onTaskProcessorStartedTask(std::shared_ptr<Task> task) {
  if (task != task_) return;
  // Cleared at the start so that the finish handler sees errors of this run alone.
  errorReported_ = false;
  if (ui_->stackedWidget->currentIndex() != PROGRESS_PAGE) ui_->stackedWidget->setCurrentIndex(PROGRESS_PAGE);
}

// The order of the tests decides the outcome: a reported error wins over a cancellation, and a
// cancellation over warnings. In the first two cases the function returns before any results are
// listed.
void TaskProgressWidget::onTaskProcessorFinishedTask(std::shared_ptr<Task> task) {
  if (task != task_) return;
  if (errorReported_) {
    ui_->resultIconLabel->setPixmap(QPixmap(":/TaskWidget/Error"));
    return;
  }
  ui_->stackedWidget->setCurrentIndex(RESULT_PAGE);
  if (task_->callback.isCancelled()) {
    ui_->finishedLabel->setText(tr("Cancelled"));
    ui_->resultIconLabel->setPixmap(QPixmap(":/TaskWidget/Cancelled"));
    return;
  }
  const QString warnings = ui_->progressWidget->getMessages().join("\n");
  ui_->warningsLabel->setText(warnings);
  // Without warnings the label, the icon and the hidden warning text stay as they were set up.
  if (!warnings.isEmpty()) {
    ui_->finishedLabel->setText(tr("Finished with warnings"));
    ui_->warningsLabel->show();
    ui_->resultIconLabel->setPixmap(QPixmap(":/TaskWidget/SuccessWithWarning"));
  }
  showResults();
}

// Appends the task's message to the label, so the caller must have set the label first: "Finished
// with warnings" then becomes that text with the message on the next line. Tasks that are no
// module tasks, or that have no results, get no list.
void TaskProgressWidget::showResults() {
  const auto* task = dynamic_cast<const ModuleTask*>(task_.get());
  if (!task) return;
  const QString message = QString::fromStdString(task->getMessage());
  if (!message.isEmpty()) ui_->finishedLabel->setText(ui_->finishedLabel->text() + "\r\n" + message);
  const auto& results = task->getResults();
  if (results.empty()) return;
  // The list is made when there are first results to show, and a later call fills the same one
  // again. The layout gives it its parent.
  if (!resultList_) {
    resultList_ = new StorageObjectListWidget(nullptr);
    resultList_->setObjectName("resultList");
    resultList_->hideTagFilters();
    ui_->finishedLayout->addWidget(resultList_);
    connect(resultList_, &StorageObjectListWidget::objectDoubleClicked, this, &TaskProgressWidget::onResultSelected);
  }
  resultList_->setObjects(tavri::ms::StorageObjectPtrList(results.begin(), results.end()));
  // As high as the results' rows are, with their whole dates: a fixed 20 pixels a row left the
  // one row of a single result under a scroll bar.
  resultList_->fitToRows();
}

// Tries the types in turn and hands the object to the model of the first that fits; a result of
// another type is ignored, as is a double click before a model is set.
void TaskProgressWidget::onResultSelected(tavri::ms::StorageObjectPtr object) {
  if (!model_ || !object) return;
  if (const auto range = std::dynamic_pointer_cast<tavri::ms::MzRange>(object)) {
    model_->getMzRangeModel().setMzRange(range);
  } else if (const auto labels = std::dynamic_pointer_cast<tavri::ms::Labels>(object)) {
    model_->getLabelsModel().setLabels(labels);
  } else if (const auto normalization = std::dynamic_pointer_cast<tavri::ms::Normalization>(object)) {
    model_->getSpectraGroupModel().setNormalization(normalization);
  } else if (const auto analysis = std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(object)) {
    model_->getComponentAnalysisModel().setComponentAnalysis(analysis);
  }
}

// A removal or a global change may have taken listed objects away, so these are dropped before all
// tags are refreshed. A change refreshes the tags for the one id, and other kinds of update leave
// the list alone.
void TaskProgressWidget::onStorageUpdated(std::string id, std::string, int updateType) {
  if (!resultList_) return;
  switch (updateType) {
    case TavriLabModel::REMOVED:
    case TavriLabModel::GLOBAL:
      resultList_->removeMissingObjects();
      resultList_->updateTagList();
      break;
    case TavriLabModel::CHANGED:
      resultList_->updateTagList(id);
      break;
    default:
      break;
  }
}

// No connect call names this slot: its name follows Qt's on_object_signal pattern, by which
// setupUi links it to a button called removeTaskButton, so the two names must match. The entry is
// not deleted here; onTaskProcessorRemovedTask does that.
void TaskProgressWidget::on_removeTaskButton_clicked() {
  TaskProcessor::instance().remove(task_);
}
