#pragma once

#include <QList>
#include <QWidget>

#include <memory>

#include "Common/tasks/Task.h"  // the processor's signal carries shared tasks

namespace Ui {
class TaskProcessorOverview;
}
class QObject;
class TaskProgressWidget;
class TavriLabModel;

/// The side panel's task list: one entry per scheduled task, newest on top, kept until the
/// user closes it or the project changes.
class TaskProcessorOverview : public QWidget {
  Q_OBJECT

public:
  explicit TaskProcessorOverview(QWidget* parent = nullptr);
  ~TaskProcessorOverview() override;

  /// Handed to every entry created afterwards.
  void setModel(TavriLabModel* model);
  /// Deletes at once the entries of tasks that are neither queued nor running.
  void removeFinishedEntries();
  const QList<TaskProgressWidget*>& getEntries() const { return entries_; }

public Q_SLOTS:
  void onTaskScheduled(std::shared_ptr<Task> task);
  void onTaskWidgetDestroyed(QObject* object);

private:
  std::unique_ptr<Ui::TaskProcessorOverview> ui_;
  QList<TaskProgressWidget*> entries_;
  TavriLabModel* model_ = nullptr;
};
