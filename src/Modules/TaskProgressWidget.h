#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "Storage/StorageObjectMetaTypes.h"  // a result in a slot
#include "Common/tasks/Task.h"  // the task signals carry shared tasks; their meta type is declared there

namespace Ui {
class TaskProgressWidget;
}
class QMovie;
class StorageObjectListWidget;
class TavriLabModel;

/// One entry of the task list: the task's name over a page for its state (queued, running,
/// failed, finished). It follows the task processor's signals for its own task only. A module
/// task's entry describes its record in the tool tip and lists its results when it finishes;
/// a double click loads a result into the views.
class TaskProgressWidget : public QWidget {
  Q_OBJECT

public:
  enum Page { WAITING_PAGE = 0, PROGRESS_PAGE = 1, ERROR_PAGE = 2, RESULT_PAGE = 3 };

  TaskProgressWidget(std::shared_ptr<Task> task, QWidget* parent);
  ~TaskProgressWidget() override;

  /// Also the tool tip of a module task: its record as the project describes it.
  void setModel(TavriLabModel* model);
  /// Neither queued nor running on the task processor.
  bool isDone() const;
  const std::shared_ptr<Task>& getTask() const { return task_; }

public Q_SLOTS:
  void onTaskErrorOccured(QString message);
  void onTaskProcessorRemovedTask(std::shared_ptr<Task> task);
  void onTaskProcessorStartedTask(std::shared_ptr<Task> task);
  void onTaskProcessorFinishedTask(std::shared_ptr<Task> task);
  /// An m/z range, labels, a normalisation or a component analysis is shown by its model.
  void onResultSelected(tavri::ms::StorageObjectPtr object);
  void on_removeTaskButton_clicked();
  /// The result list follows removals and changes of the project (a TavriLabModel::StorageUpdateType).
  void onStorageUpdated(std::string id, std::string type, int updateType);

private:
  void showResults();

  std::unique_ptr<Ui::TaskProgressWidget> ui_;
  std::shared_ptr<Task> task_;
  bool errorReported_ = false;
  TavriLabModel* model_ = nullptr;
  StorageObjectListWidget* resultList_ = nullptr;
  QMovie* movie_ = nullptr;
};
