#pragma once

#include <QMap>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <string>

#include "Common/tasks/Task.h"  // the task processor's signals carry shared tasks
#include "Storage/StorageObjectMetaTypes.h"
#include "src/Model/TavriLabModel.h"

class QFrame;
class QLabel;
class QMovie;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class LabelsControl;
class MzImageControl;
class ComponentAnalysisControl;
class MzRangeControl;
class NormalizationControl;
class ObjectManagerWidget;
class OpticalImageControl;
class RegionControl;
class SpotControl;
class StorageObjectComboBox;
class TaskProcessorOverview;
namespace Ui {
class ModelControl;
}

/// The main window's side panel: the Visualization tab with the bookmark row over the
/// sections that decide what the views show, the Objects tab with the object manager and the
/// Tasks tab with the task list. It keeps the project's bookmarks, clears the visualisation,
/// posts a notice for each task and animates the Tasks icon while tasks are queued or running.
class ModelControl : public QWidget {
  Q_OBJECT

public:
  enum Tab { VISUALIZATION_TAB = 0, OBJECTS_TAB = 1, TASKS_TAB = 2 };

  explicit ModelControl(QWidget* parent = nullptr);
  ~ModelControl() override;

  /// Binds the panel and its sections to the model; called once.
  void setModel(TavriLabModel* model);
  void showTasksTab();

  QTabWidget* getTabWidget() const;
  StorageObjectComboBox* getBookmarkComboBox() const;
  QToolButton* getSaveBookmarkButton() const;
  QToolButton* getClearButton() const;
  ObjectManagerWidget* getObjectManager() const;
  TaskProcessorOverview* getTaskList() const;
  QMovie* getLoaderMovie() const { return loaderMovie_; }

public Q_SLOTS:
  void onModelStorageChanged();
  void onModelStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut);
  void onLoaderFrameChanged(int frame);
  void loadBookmark(tavri::ms::StorageObjectPtr obj);
  void on_saveSnapshotButton_clicked();
  void onTaskScheduled(std::shared_ptr<Task> task);
  void onTaskFinished(std::shared_ptr<Task> task);
  void onTaskStarted(std::shared_ptr<Task> task);
  void on_clearControlButton_clicked();
  void deleteSelectBookmark();

private:
  void restoreProjectView(const std::shared_ptr<tavri::ms::IStorage>& storage);

  std::unique_ptr<Ui::ModelControl> ui_;
  TavriLabModel* model_ = nullptr;
  QMovie* loaderMovie_ = nullptr;
  QMap<Task*, std::size_t> notifications_;
  bool clearing_ = false;
};
