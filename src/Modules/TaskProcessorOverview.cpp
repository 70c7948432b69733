#include "src/Modules/TaskProcessorOverview.h"

#include <QFrame>
#include <QScrollArea>
#include <QSizePolicy>
#include <QVBoxLayout>

#include "Common/tasks/TaskProcessor.h"
#include "src/Modules/TaskProgressWidget.h"

TaskProcessorOverview::TaskProcessorOverview(QWidget* parent) : QWidget(parent) {
  setObjectName("TaskProcessorOverview");
  resize(400, 522);
  setWindowTitle(tr("Form"));
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("verticalLayout");
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scrollArea = new QScrollArea(this);
  scrollArea->setObjectName("scrollArea");
  scrollArea->setStyleSheet(".QScrollArea{\n\tborder: 1px solid grey;\nborder-top-color: #f1f1f1;\n}");
  scrollArea->setFrameShape(QFrame::NoFrame);
  scrollArea->setFrameShadow(QFrame::Plain);
  scrollArea->setWidgetResizable(true);
  auto* contents = new QWidget();
  contents->setObjectName("scrollAreaWidgetContents");
  contents->setGeometry(0, 0, 397, 519);
  auto* contentsLayout = new QVBoxLayout(contents);
  contentsLayout->setObjectName("verticalLayout_2");
  entryLayout_ = new QVBoxLayout();
  entryLayout_->setObjectName("entryLayout");
  contentsLayout->addLayout(entryLayout_);
  // Takes the spare height, so that the entries stay at the top.
  auto* filler = new QWidget(contents);
  filler->setObjectName("widget");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  policy.setVerticalStretch(100);
  filler->setSizePolicy(policy);
  contentsLayout->addWidget(filler);
  scrollArea->setWidget(contents);
  layout->addWidget(scrollArea);

  connect(&TaskProcessor::instance(), &TaskProcessor::scheduledTask, this, &TaskProcessorOverview::onTaskScheduled);
}

TaskProcessorOverview::~TaskProcessorOverview() {
  // Before the base class deletes them: their destroyed signal reaches this object.
  const QList<TaskProgressWidget*> entries = entries_;
  qDeleteAll(entries);
}

void TaskProcessorOverview::setModel(TavriLabModel* model) {
  model_ = model;
}

void TaskProcessorOverview::onTaskScheduled(std::shared_ptr<Task> task) {
  auto* entry = new TaskProgressWidget(std::move(task), nullptr);
  entries_.append(entry);
  connect(entry, &QObject::destroyed, this, &TaskProcessorOverview::onTaskWidgetDestroyed);
  entry->setModel(model_);
  entryLayout_->insertWidget(0, entry);
}

void TaskProcessorOverview::onTaskWidgetDestroyed(QObject* object) {
  entries_.removeAll(static_cast<TaskProgressWidget*>(object));
}

void TaskProcessorOverview::removeFinishedEntries() {
  const QList<TaskProgressWidget*> entries = entries_;
  for (TaskProgressWidget* entry : entries) {
    if (entry->isDone()) delete entry;
  }
}
