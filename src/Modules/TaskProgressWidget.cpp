#include "src/Modules/TaskProgressWidget.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QSizePolicy>
#include <QSpacerItem>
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

namespace {

QLabel* taskProgressIconLabel(QWidget* parent, const char* name, const QString& picture) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFixedSize(32, 32);
  label->setScaledContents(true);
  label->setPixmap(QPixmap(picture));
  return label;
}

QToolButton* taskProgressToolButton(QWidget* parent, const char* name, const QString& icon, const QString& text,
                                    const QString& toolTip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(QIcon(icon));
  button->setText(text);
  button->setToolTip(toolTip);
  return button;
}

QHBoxLayout* taskProgressPageLayout(QWidget* page, const char* name, int spacing) {
  auto* layout = new QHBoxLayout(page);
  layout->setObjectName(name);
  layout->setContentsMargins(0, 0, 0, 0);
  if (spacing >= 0) layout->setSpacing(spacing);
  return layout;
}

}  // namespace

TaskProgressWidget::TaskProgressWidget(std::shared_ptr<Task> task, QWidget* parent)
    : QWidget(parent), task_(std::move(task)) {
  buildForm();
  nameLabel_->setText(task_->getName());
  connect(&task_->callback, &QtCallback::errorOccured, this, &TaskProgressWidget::onTaskErrorOccured);
  auto& processor = TaskProcessor::instance();
  connect(&processor, &TaskProcessor::removedTask, this, &TaskProgressWidget::onTaskProcessorRemovedTask);
  connect(&processor, &TaskProcessor::startingTask, this, &TaskProgressWidget::onTaskProcessorStartedTask);
  connect(&processor, &TaskProcessor::finishedTask, this, &TaskProgressWidget::onTaskProcessorFinishedTask);
  progressWidget_->connectCallback(&task_->callback);
  movie_->start();
  stackedWidget_->setCurrentIndex(WAITING_PAGE);
  warningsLabel_->hide();
}

TaskProgressWidget::~TaskProgressWidget() = default;

void TaskProgressWidget::buildForm() {
  setObjectName("TaskProgressWidget");
  setWindowTitle(tr("Form"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
  policy.setVerticalStretch(1);
  setSizePolicy(policy);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("verticalLayout");
  layout->setContentsMargins(0, 0, 0, 0);

  nameLabel_ = new QLabel(tr("Name"), this);
  nameLabel_->setObjectName("nameLabel");
  QFont bold = nameLabel_->font();
  bold.setBold(true);
  bold.setWeight(75);
  nameLabel_->setFont(bold);
  layout->addWidget(nameLabel_);

  stackedWidget_ = new QStackedWidget(this);
  stackedWidget_->setObjectName("stackedWidget");
  layout->addWidget(stackedWidget_);

  auto* waitingPage = new QWidget();
  waitingPage->setObjectName("waitingPage");
  auto* waitingLayout = taskProgressPageLayout(waitingPage, "horizontalLayout", -1);
  waitingLayout->addWidget(taskProgressIconLabel(waitingPage, "label", ":/TaskWidget/Queue"));
  auto* scheduled = new QLabel(tr("Scheduled"), waitingPage);
  scheduled->setObjectName("label_2");
  waitingLayout->addWidget(scheduled);
  waitingLayout->addWidget(taskProgressToolButton(waitingPage, "removeTaskButton", ":/Toolbars/ClearText", QString(),
                                                  tr("Remove this task from the queue")));
  stackedWidget_->addWidget(waitingPage);

  auto* progressPage = new QWidget();
  progressPage->setObjectName("progressPage");
  auto* progressLayout = taskProgressPageLayout(progressPage, "horizontalLayout_2", 6);
  progressIconLabel_ = taskProgressIconLabel(progressPage, "progressIconLabel", ":/TaskWidget/Processing");
  movie_ = new QMovie(":/TaskWidget/ProcessingMovie", QByteArray(), this);
  movie_->setScaledSize(QSize(32, 32));
  progressIconLabel_->setMovie(movie_);
  progressLayout->addWidget(progressIconLabel_);
  progressWidget_ = new ProgressReportWidget(progressPage);
  progressWidget_->setObjectName("progressWidget");
  progressLayout->addWidget(progressWidget_);
  stackedWidget_->addWidget(progressPage);

  auto* errorPage = new QWidget();
  errorPage->setObjectName("errorPage");
  auto* errorLayout = taskProgressPageLayout(errorPage, "horizontalLayout_3", 6);
  errorLayout->addWidget(taskProgressIconLabel(errorPage, "label_4", ":/TaskWidget/Error"));
  errorLabel_ = new QLabel(tr("Error"), errorPage);
  errorLabel_->setObjectName("errorLabel");
  errorLayout->addWidget(errorLabel_);
  auto* closeButton = taskProgressToolButton(errorPage, "closeButton", ":/Toolbars/Clear", "...",
                                             tr("Delete this task entry"));
  errorLayout->addWidget(closeButton);
  stackedWidget_->addWidget(errorPage);

  auto* resultPage = new QWidget();
  resultPage->setObjectName("resultPage");
  auto* resultLayout = taskProgressPageLayout(resultPage, "horizontalLayout_4", 6);
  resultIconLabel_ = taskProgressIconLabel(resultPage, "resultIconLabel", ":/TaskWidget/Success");
  resultLayout->addWidget(resultIconLabel_);
  auto* finishedLayout = new QVBoxLayout();
  finishedLayout->setObjectName("finishedLayout");
  finishedLayout_ = finishedLayout;
  finishedLabel_ = new QLabel(tr("Successfully Finished"), resultPage);
  finishedLabel_->setObjectName("finishedLabel");
  finishedLayout->addWidget(finishedLabel_);
  warningsLabel_ = new QLabel(resultPage);
  warningsLabel_->setObjectName("warningsLabel");
  warningsLabel_->setWordWrap(true);
  finishedLayout->addWidget(warningsLabel_);
  finishedLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
  resultLayout->addLayout(finishedLayout, 1);
  auto* closeLayout = new QVBoxLayout();
  closeLayout->setObjectName("verticalLayout_3");
  auto* closeButton2 = taskProgressToolButton(resultPage, "closeButton2", ":/Toolbars/Clear", "...",
                                              tr("Delete this task entry"));
  closeLayout->addWidget(closeButton2);
  closeLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  resultLayout->addLayout(closeLayout);
  stackedWidget_->addWidget(resultPage);

  auto* line = new QFrame(this);
  line->setObjectName("line");
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  layout->addWidget(line);

  connect(closeButton, &QToolButton::clicked, this, &QObject::deleteLater);
  connect(closeButton2, &QToolButton::clicked, this, &QObject::deleteLater);
  QMetaObject::connectSlotsByName(this);
}

void TaskProgressWidget::setModel(TavriLabModel* model) {
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (!model_) return;
  connect(model_, &TavriLabModel::storageUpdated, this,
          [this](std::string id, std::string type, TavriLabModel::StorageUpdateType updateType) {
            onStorageUpdated(std::move(id), std::move(type), updateType);
          });
  // Called while the processor's queue is locked: this reads the project, never the processor.
  if (const auto* task = dynamic_cast<const ModuleTask*>(task_.get())) {
    setToolTip(StorageObjectDescription(task->getMetaInformation(), model_->getStorage().get(), 3).toHtml());
  }
}

bool TaskProgressWidget::isDone() const {
  const auto& processor = TaskProcessor::instance();
  return !processor.isQueued(task_) && !processor.isCurrentTask(task_);
}

void TaskProgressWidget::onTaskErrorOccured(QString message) {
  // The task processor has logged the whole text.
  errorLabel_->setText(ErrorText(message).getMessage());
  stackedWidget_->setCurrentIndex(ERROR_PAGE);
  errorReported_ = true;
}

void TaskProgressWidget::onTaskProcessorRemovedTask(std::shared_ptr<Task> task) {
  if (task != task_) return;
  deleteLater();
}

void TaskProgressWidget::onTaskProcessorStartedTask(std::shared_ptr<Task> task) {
  if (task != task_) return;
  errorReported_ = false;
  if (stackedWidget_->currentIndex() != PROGRESS_PAGE) stackedWidget_->setCurrentIndex(PROGRESS_PAGE);
}

void TaskProgressWidget::onTaskProcessorFinishedTask(std::shared_ptr<Task> task) {
  if (task != task_) return;
  if (errorReported_) {
    resultIconLabel_->setPixmap(QPixmap(":/TaskWidget/Error"));
    return;
  }
  stackedWidget_->setCurrentIndex(RESULT_PAGE);
  if (task_->callback.isCancelled()) {
    finishedLabel_->setText(tr("Cancelled"));
    resultIconLabel_->setPixmap(QPixmap(":/TaskWidget/Cancelled"));
    return;
  }
  const QString warnings = progressWidget_->getMessages().join("\n");
  warningsLabel_->setText(warnings);
  if (!warnings.isEmpty()) {
    finishedLabel_->setText(tr("Finished with warnings"));
    warningsLabel_->show();
    resultIconLabel_->setPixmap(QPixmap(":/TaskWidget/SuccessWithWarning"));
  }
  showResults();
}

void TaskProgressWidget::showResults() {
  const auto* task = dynamic_cast<const ModuleTask*>(task_.get());
  if (!task) return;
  const QString message = QString::fromStdString(task->getMessage());
  if (!message.isEmpty()) finishedLabel_->setText(finishedLabel_->text() + "\r\n" + message);
  const auto& results = task->getResults();
  if (results.empty()) return;
  if (!resultList_) {
    resultList_ = new StorageObjectListWidget(nullptr);
    resultList_->setObjectName("resultList");
    resultList_->hideTagFilters();
    finishedLayout_->addWidget(resultList_);
    connect(resultList_, &StorageObjectListWidget::objectDoubleClicked, this, &TaskProgressWidget::onResultSelected);
  }
  resultList_->setObjects(tavri::ms::StorageObjectPtrList(results.begin(), results.end()));
  // A row of 20 pixels per result and one for the header.
  resultList_->setMaximumListHeight(20 * (static_cast<int>(results.size()) + 1));
}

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

void TaskProgressWidget::on_removeTaskButton_clicked() {
  TaskProcessor::instance().remove(task_);
}
