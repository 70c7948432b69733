/*
 * Keeps a list of widgets, one for each task the processor schedules while this panel exists. An
 * entry may delete itself at any time, so the list is kept in step through the entry's destroyed
 * signal, whoever deletes it.
 */
#include "src/Modules/TaskProcessorOverview.h"

#include <QVBoxLayout>

#include "Common/tasks/TaskProcessor.h"
#include "src/Modules/TaskProgressWidget.h"
#include "ui_TaskProcessorOverview.h"

TaskProcessorOverview::TaskProcessorOverview(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TaskProcessorOverview>()) {
  ui_->setupUi(this);
  connect(&TaskProcessor::instance(), &TaskProcessor::scheduledTask, this, &TaskProcessorOverview::onTaskScheduled);
}

TaskProcessorOverview::~TaskProcessorOverview() {
  // Before the base class deletes them: their destroyed signal reaches this object.
  const QList<TaskProgressWidget*> entries = entries_;
  // Each deletion makes onTaskWidgetDestroyed shorten entries_, so the loop runs over a copy.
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
  // Position 0 puts the newest entry on top; the layout also gives the entry, made without a
  // parent, its parent widget.
  ui_->entryLayout->insertWidget(0, entry);
}

void TaskProcessorOverview::onTaskWidgetDestroyed(QObject* object) {
  // When destroyed is emitted, the entry's own destructor has already run, so the pointer serves
  // for comparison and must not be used to call the entry.
  entries_.removeAll(static_cast<TaskProgressWidget*>(object));
}

void TaskProcessorOverview::removeFinishedEntries() {
  // A copy again, because deleting an entry removes it from entries_ during the loop.
  const QList<TaskProgressWidget*> entries = entries_;
  for (TaskProgressWidget* entry : entries) {
    if (entry->isDone()) delete entry;
  }
}
