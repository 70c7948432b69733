/*
 * Runs the side panel: it hands each section its part of the TavriLabModel, keeps the bookmark
 * chooser in step with the storage, and reports background tasks. Storage signals refill or patch
 * the chooser, and a chosen bookmark is restored by the model. Clearing empties the model, sets
 * the same storage again and then reapplies the project's saved view, in that order. Task signals
 * drive the notifications, while the frames of an endlessly polled animation decide whether the
 * tasks tab shows its busy icon.
 */
#include "src/ModelControl/ModelControl.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <locale>
#include <sstream>
#include <utility>

#include "Common/notificationmanager/NotificationManager.h"
#include "Common/prompts/Prompts.h"
#include "Common/tabBarStyleSheet.h"
#include "Common/tasks/TaskProcessor.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "Storage/StorageObjectComboBox.h"
#include "src/Model/ModelList.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/ModelControl/ComponentAnalysisControl.h"
#include "src/ModelControl/LabelsControl.h"
#include "src/ModelControl/MzImageControl.h"
#include "src/ModelControl/MzRangeControl.h"
#include "src/ModelControl/NormalizationControl.h"
#include "src/ModelControl/ObjectManager/ObjectManagerWidget.h"
#include "src/ModelControl/OpticalImageControl.h"
#include "src/ModelControl/RegionControl.h"
#include "src/ModelControl/SpotControl.h"
#include "src/Modules/TaskProcessorOverview.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/Logger.h"
#include "ui_ModelControl.h"

namespace {

const tavri::utils::Logger modelControlLog("ModelControl");

// A project's settings are written in the "C" locale; a missing or broken value is no number.
template <typename T>
bool modelControlReadNumber(const std::string& text, T& value) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  T read{};
  // The whole text must be one number. For an int, "12.5" reads 12, leaves ".5" and fails, while
  // spaces after the number are accepted.
  if (!(stream >> read) || !(stream >> std::ws).eof()) return false;
  // Assigned only on success, because a failed extraction would overwrite the target; the caller's
  // default thus survives.
  value = read;
  return true;
}

}  // namespace

ModelControl::ModelControl(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ModelControl>()) {
  ui_->setupUi(this);
  ui_->tabWidget->setStyleSheet(kTabBarStyleSheet);
  // Never narrower than its text: the chooser beside it takes the room that is left.
  ui_->label_3->setMinimumWidth(std::max(51, ui_->label_3->sizeHint().width()));
  connect(ui_->snapshotComboBox, &StorageObjectComboBox::currentObjectChanged, this, &ModelControl::loadBookmark);
  ui_->tabWidget->setCurrentIndex(VISUALIZATION_TAB);
  ui_->snapshotComboBox->setNullptrName(tr("Select Visualization to load..."));

  loaderMovie_ = new QMovie(":/TaskWidget/ProcessingMovie");
  // The movie keeps running while no task does: its frame signal is also the timer that notices
  // when work begins or ends.
  connect(loaderMovie_, &QMovie::frameChanged, this, &ModelControl::onLoaderFrameChanged);
  loaderMovie_->start();

  auto& processor = TaskProcessor::instance();
  connect(&processor, &TaskProcessor::scheduledTask, this, &ModelControl::onTaskScheduled);
  connect(&processor, &TaskProcessor::finishedTask, this, &ModelControl::onTaskFinished);
  connect(&processor, &TaskProcessor::startingTask, this, &ModelControl::onTaskStarted);
}

ModelControl::~ModelControl() {
  // The movie has no parent, so it is deleted by hand. That happens before ui_ goes, so no late
  // frame can reach a destroyed tab widget.
  delete loaderMovie_;
}

QTabWidget* ModelControl::getTabWidget() const { return ui_->tabWidget; }

StorageObjectComboBox* ModelControl::getBookmarkComboBox() const { return ui_->snapshotComboBox; }

QToolButton* ModelControl::getSaveBookmarkButton() const { return ui_->saveSnapshotButton; }

QToolButton* ModelControl::getClearButton() const { return ui_->clearControlButton; }

ObjectManagerWidget* ModelControl::getObjectManager() const { return ui_->objectWidget; }

TaskProcessorOverview* ModelControl::getTaskList() const { return ui_->taskWidget; }

void ModelControl::setModel(TavriLabModel* model) {
  model_ = model;
  if (!model_) return;
  ui_->normalizationControl->setModel(&model_->getSpectraGroupModel());
  ui_->spotControl->setModel(model_);
  ui_->regionControl->setRegionModelList(&model_->getRegions());
  ui_->regionControl->setPreviewRegionModelList(&model_->getSelectedRegions());
  ui_->labelsControl->setLabelsModel(&model_->getLabelsModel());
  ui_->componentAnalysisControl->setModel(&model_->getComponentAnalysisModel());
  ui_->mzImageControl->setSpectraGroupModel(&model_->getSpectraGroupModel());
  ui_->opticalImageControl->setModel(&model_->getOpticalImageModel());
  ui_->mzRangeControl->setMzRangeModel(&model_->getMzRangeModel());
  ui_->objectWidget->setModel(model_);
  ui_->taskWidget->setModel(model_);
  // Called once by hand, since the signals connected below report only later changes.
  onModelStorageChanged();
  connect(model_, &TavriLabModel::storageChanged, this, &ModelControl::onModelStorageChanged);
  connect(model_, &TavriLabModel::storageUpdated, this, &ModelControl::onModelStorageUpdated);
}

void ModelControl::showTasksTab() {
  ui_->tabWidget->setCurrentIndex(TASKS_TAB);
}

void ModelControl::onModelStorageChanged() {
  const bool hasProject = model_ && model_->getStorage();
  if (hasProject) {
    // The id and type are left empty because a GLOBAL update does not read them.
    onModelStorageUpdated("", "", TavriLabModel::GLOBAL);
  } else {
    ui_->snapshotComboBox->setObjects({}, nullptr);
  }
  ui_->clearControlButton->setEnabled(hasProject);
  ui_->saveSnapshotButton->setEnabled(hasProject);
  // A clear sets the same project again: its finished tasks stay listed.
  if (!clearing_) ui_->taskWidget->removeFinishedEntries();
}

void ModelControl::onModelStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut) {
  if (!model_ || !model_->getStorage()) return;
  const auto& storage = model_->getStorage();
  if (ut == TavriLabModel::GLOBAL) {
    // The null entry in front carries the "Select Visualization to load..." text and is the one
    // selected after a refill.
    tavri::ms::StorageObjectPtrList bookmarks{nullptr};
    for (const auto& bookmark : storage->getBookmarks()) bookmarks.push_back(bookmark);
    ui_->snapshotComboBox->setObjects(bookmarks, nullptr);
    return;
  }
  if (type != "Bookmark") return;
  switch (ut) {
    case TavriLabModel::ADDED:
      ui_->snapshotComboBox->addObject(storage->getObject(id));
      break;
    case TavriLabModel::REMOVED:
      ui_->snapshotComboBox->removeObject(id);
      break;
    case TavriLabModel::CHANGED:
      ui_->snapshotComboBox->updateAllObjects();
      break;
    // Already handled by the return above; the case is here to complete the switch.
    case TavriLabModel::GLOBAL:
      break;
  }
}

void ModelControl::deleteSelectBookmark() {
  // Resets the choice to the null entry; the bookmark itself stays in the storage.
  ui_->snapshotComboBox->setCurrentObject(nullptr);
}

void ModelControl::loadBookmark(tavri::ms::StorageObjectPtr obj) {
  const auto bookmark = std::dynamic_pointer_cast<tavri::ms::Bookmark>(obj);
  // The null entry ends here, so the reset by deleteSelectBookmark loads nothing.
  if (!bookmark || !model_) return;
  model_->restoreBookmark(bookmark);
  // Later, so that the chooser never stays on a bookmark and the same one can be chosen again.
  QTimer::singleShot(0, this, &ModelControl::deleteSelectBookmark);
}

void ModelControl::on_saveSnapshotButton_clicked() {
  if (!model_ || !model_->getStorage()) return;
  SaveStorageObjectDialog dialog(model_->getStorage(), this);
  dialog.setWindowTitle(tr("Create Bookmark"));
  dialog.setInfoText(tr("Enter a name for the new Bookmark"));
  dialog.setNamePlaceholderText(tr("Enter a name"));
  if (prompts().exec(dialog) != QDialog::Accepted) {
    modelControlLog.info() << "User Cancelled";
    return;
  }
  ProgressReportDialog progress(this);
  progress.disableCancel();
  progress.show();
  auto& callback = progress.getCallback();
  callback.status(0, 0, "Saving Bookmark");
  // createBookmark below holds up the event loop, so the progress dialog gets up to 30 ms to paint
  // first. User input is excluded, so no click can start another action in between.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
  const auto bookmark = model_->createBookmark(dialog.getName());
  // A bookmark that could not be created is null and gets no meta information; the progress dialog
  // is closed in either case.
  if (bookmark) dialog.saveMetaInformation(bookmark);
  callback.finished();
  progress.close();
}

void ModelControl::on_clearControlButton_clicked() {
  if (!model_) return;
  // Tells onModelStorageChanged, when it runs during the steps below, that the project is being
  // set again and not replaced.
  clearing_ = true;
  modelControlLog.info() << "Clearing Model...";
  // Copied before clear(), so that the project stays alive and can be set again even if the model
  // lets go of it.
  const auto storage = model_->getStorage();
  model_->clear();
  model_->setStorage(storage);
  // Runs after setStorage, so that the saved settings are applied on top of what setting the
  // project does.
  if (storage) restoreProjectView(storage);
  modelControlLog.info() << "Done clearing Model";
  clearing_ = false;
}

void ModelControl::restoreProjectView(const std::shared_ptr<tavri::ms::IStorage>& storage) {
  tavri::ms::MetaInformation global = storage->getGlobalMetaInformation();
  global.setPath("");
  double width = 0;
  int unit = 0;
  int mode = 0;
  // A project without these settings keeps the ones the model read when the project was set.
  if (modelControlReadNumber(global.getValue("IntervalWidth"), width) &&
      modelControlReadNumber(global.getValue("IntervalWidthMode"), unit) && unit >= 0 && unit <= 3) {
    model_->setIntervalWidth(tavri::ms::Quantity(width, static_cast<tavri::ms::QuantityUnit>(unit)));
  }
  // Anything but 0 or 1 is ignored, so no value outside the two accepted ones is cast to the enum.
  if (modelControlReadNumber(global.getValue("IntervalProcessingMode"), mode) && (mode == 0 || mode == 1)) {
    model_->setIntervalProcessingMode(static_cast<tavri::ms::pipeline::IntervalProcessingMode>(mode));
  }
  for (const auto& image : storage->getOpticalImages()) {
    // The loop does not stop at a match: if several images are marked, each is set in turn and the
    // last one stays.
    if (image->getMetaValue("Overview Image") == "true") model_->getOpticalImageModel().setOpticalImage(image);
  }
  model_->getSpectraGroupModel().setSpectraGroup(storage->getSpectraGroups());
  // Adds a new entry to the region list and gives it the project's root region.
  model_->getRegions().add()->setRegion(storage->getRootRegion());
}

void ModelControl::onTaskScheduled(std::shared_ptr<Task> task) {
  // The raw task pointer serves just as a key to the task's latest message and is not dereferenced
  // through the map.
  notifications_.insert(task.get(),
                        NotificationManager::instance().postInfo("Task " + task->getName() + " scheduled", 6));
}

void ModelControl::onTaskStarted(std::shared_ptr<Task> task) {
  auto& notifications = NotificationManager::instance();
  // The "scheduled" message gives way to the "started" one, so a task has one message at a time. A
  // start with no earlier message is fine too.
  if (notifications_.contains(task.get())) notifications.removeMessage(notifications_.value(task.get()));
  notifications_.insert(task.get(), notifications.postInfo("Task " + task->getName() + " started", 6));
}

void ModelControl::onTaskFinished(std::shared_ptr<Task> task) {
  auto& notifications = NotificationManager::instance();
  if (notifications_.contains(task.get())) notifications.removeMessage(notifications_.value(task.get()));
  // Owned by this panel, so it outlives this call and can still be triggered from the message.
  auto* showTask = new QAction(tr("Show Task"), this);
  connect(showTask, &QAction::triggered, this, &ModelControl::showTasksTab);
  const bool cancelled = task->callback.isCancelled();
  const bool failed = task->callback.hasError();
  // Errors are tested first: a task that was cancelled and also failed still gets the warning.
  if (failed) {
    notifications.postWarningWithAction("Task " + task->getName() + " had an error", showTask, 30);
  } else if (!cancelled) {
    notifications.postMessage("Task " + task->getName() + " finished", showTask, 30, "#ecf9fc");
  } else {
    // A task that was merely cancelled posts no message, so the action has no use and would
    // otherwise stay until the panel is destroyed.
    delete showTask;
  }
  // If one of the program's windows is active, Qt shows no alert. If none is, activeWindow() is
  // null and Qt alerts the top-level windows, with 0 meaning until they are activated.
  QApplication::alert(QApplication::activeWindow(), 0);
  // The entry must go with the task, since a later task can be allocated at the same address and
  // would find the old message.
  notifications_.remove(task.get());
}

void ModelControl::onLoaderFrameChanged(int) {
  const auto& processor = TaskProcessor::instance();
  // Queued tasks count as well, so the icon does not flicker off between two tasks.
  const bool busy = processor.getQueuedTaskCount() > 0 || processor.hasCurrentTask();
  if (busy) {
    // The tab does not play the movie itself, so each frame is copied into a new icon.
    ui_->tabWidget->setTabIcon(TASKS_TAB, QIcon(loaderMovie_->currentPixmap()));
  } else if (!ui_->tabWidget->tabIcon(TASKS_TAB).isNull()) {
    // Only once: an idle panel does not lay out its tab bar on every frame.
    ui_->tabWidget->setTabIcon(TASKS_TAB, QIcon());
  }
}
