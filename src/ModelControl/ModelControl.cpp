#include "src/ModelControl/ModelControl.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QScrollArea>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <locale>
#include <sstream>
#include <utility>

#include "Common/IconTheme.h"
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

namespace {

const tavri::utils::Logger modelControlLog("ModelControl");

// A project's settings are written in the "C" locale; a missing or broken value is no number.
template <typename T>
bool modelControlReadNumber(const std::string& text, T& value) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  T read{};
  if (!(stream >> read) || !(stream >> std::ws).eof()) return false;
  value = read;
  return true;
}

QLabel* modelControlPixmapLabel(QWidget* parent, const char* name, const char* picture) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(QPixmap(picture));
  return label;
}

}  // namespace

ModelControl::ModelControl(QWidget* parent) : QWidget(parent) {
  buildForm();
  connect(snapshotComboBox, &StorageObjectComboBox::currentObjectChanged, this, &ModelControl::loadBookmark);
  tabWidget->setCurrentIndex(VISUALIZATION_TAB);
  snapshotComboBox->setNullptrName(tr("Select Visualization to load..."));

  loaderMovie_ = new QMovie(":/TaskWidget/ProcessingMovie");
  connect(loaderMovie_, &QMovie::frameChanged, this, &ModelControl::onLoaderFrameChanged);
  loaderMovie_->start();

  auto& processor = TaskProcessor::instance();
  connect(&processor, &TaskProcessor::scheduledTask, this, &ModelControl::onTaskScheduled);
  connect(&processor, &TaskProcessor::finishedTask, this, &ModelControl::onTaskFinished);
  connect(&processor, &TaskProcessor::startingTask, this, &ModelControl::onTaskStarted);
}

ModelControl::~ModelControl() {
  delete loaderMovie_;
}

void ModelControl::buildForm() {
  if (objectName().isEmpty()) setObjectName("ModelControl");
  resize(291, 635);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  setWindowTitle(tr("Form"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName("verticalLayout");
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);

  tabWidget = new QTabWidget(this);
  tabWidget->setObjectName("tabWidget");
  tabWidget->setTabPosition(QTabWidget::North);
  tabWidget->setTabShape(QTabWidget::Rounded);
  tabWidget->setDocumentMode(true);
  tabWidget->setStyleSheet(kTabBarStyleSheet);
  verticalLayout->addWidget(tabWidget);

  auto* controlTab = new QWidget();
  controlTab->setObjectName("controlTab");
  auto* verticalLayout2 = new QVBoxLayout(controlTab);
  verticalLayout2->setObjectName("verticalLayout_2");
  verticalLayout2->setSpacing(0);
  verticalLayout2->setContentsMargins(0, 0, 0, 0);

  auto* snapshotFrame = new QFrame(controlTab);
  snapshotFrame->setObjectName("snapshotFrame");
  snapshotFrame->setFrameShape(QFrame::StyledPanel);
  snapshotFrame->setFrameShadow(QFrame::Plain);
  snapshotFrame->setLineWidth(0);
  snapshotFrame->setStyleSheet("#snapshotFrame { border: 1px solid gray; border-top-width: 0px; "
                               "border-bottom-width: 0px; }");
  auto* verticalLayout4 = new QVBoxLayout(snapshotFrame);
  verticalLayout4->setObjectName("verticalLayout_4");
  verticalLayout4->setSpacing(6);
  verticalLayout4->setContentsMargins(0, 9, 0, 0);
  auto* verticalLayout5 = new QVBoxLayout();
  verticalLayout5->setObjectName("verticalLayout_5");
  verticalLayout5->setContentsMargins(9, style()->pixelMetric(QStyle::PM_LayoutTopMargin), 9, 0);
  auto* horizontalLayout2 = new QHBoxLayout();
  horizontalLayout2->setObjectName("horizontalLayout_2");
  horizontalLayout2->setContentsMargins(0, 0, 0, style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
  horizontalLayout2->addWidget(modelControlPixmapLabel(snapshotFrame, "label", ":/TreeView/BranchNoChild"));
  horizontalLayout2->addWidget(modelControlPixmapLabel(snapshotFrame, "label_2", ":/StorageObjects/Bookmark"));
  auto* bookmarkLabel = new QLabel(tr("Bookmark:"), snapshotFrame);
  bookmarkLabel->setObjectName("label_3");
  // Never narrower than its text: the chooser beside it takes the room that is left.
  bookmarkLabel->setMinimumWidth(std::max(51, bookmarkLabel->sizeHint().width()));
  horizontalLayout2->addWidget(bookmarkLabel);
  saveSnapshotButton = new QToolButton(snapshotFrame);
  saveSnapshotButton->setObjectName("saveSnapshotButton");
  saveSnapshotButton->setEnabled(false);
  saveSnapshotButton->setIcon(IconTheme::icon(":/StorageObjects/BookmarkAdd"));
  saveSnapshotButton->setToolTip(tr("Create a bookmark of the current visualization"));
  saveSnapshotButton->setText("...");
  horizontalLayout2->addWidget(saveSnapshotButton);
  clearControlButton = new QToolButton(snapshotFrame);
  clearControlButton->setObjectName("clearControlButton");
  clearControlButton->setEnabled(false);
  clearControlButton->setIcon(IconTheme::icon(":/Plotter/Discard"));
  clearControlButton->setToolTip(tr("Clear the current visualization"));
  horizontalLayout2->addWidget(clearControlButton);
  snapshotComboBox = new StorageObjectComboBox(snapshotFrame);
  snapshotComboBox->setObjectName("snapshotComboBox");
  snapshotComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  snapshotComboBox->setMinimumHeight(22);
  horizontalLayout2->addWidget(snapshotComboBox);
  verticalLayout5->addLayout(horizontalLayout2);
  verticalLayout4->addLayout(verticalLayout5);
  auto* line = new QFrame(snapshotFrame);
  line->setObjectName("line");
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Raised);
  line->setLineWidth(2);
  line->setMidLineWidth(0);
  line->setStyleSheet("color: gray");
  verticalLayout4->addWidget(line);
  verticalLayout2->addWidget(snapshotFrame);

  scrollArea = new QScrollArea(controlTab);
  scrollArea->setObjectName("scrollArea");
  scrollArea->setWidgetResizable(true);
  auto* contents = new QWidget();
  contents->setObjectName("scrollAreaWidgetContents");
  contents->setGeometry(0, 0, 288, 565);
  auto* verticalLayout3 = new QVBoxLayout(contents);
  verticalLayout3->setObjectName("verticalLayout_3");
  verticalLayout3->setSpacing(0);
  verticalLayout3->setContentsMargins(0, 0, 0, 0);
  // The sections come without models; setModel binds each once.
  auto addSection = [verticalLayout3](auto* section, const char* name) {
    section->setObjectName(name);
    verticalLayout3->addWidget(section);
    return section;
  };
  normalizationControl = addSection(new NormalizationControl(contents), "normalizationControl");
  spotControl = addSection(new SpotControl(contents, nullptr), "spotControl");
  regionControl = addSection(new RegionControl(contents), "regionControl");
  labelsControl = addSection(new LabelsControl(contents, nullptr), "labelsControl");
  componentAnalysisControl = addSection(new ComponentAnalysisControl(contents), "componentAnalysisControl");
  mzImageControl = addSection(new MzImageControl(contents), "mzImageControl");
  opticalImageControl = addSection(new OpticalImageControl(contents), "opticalImageControl");
  mzRangeControl = addSection(new MzRangeControl(contents), "mzRangeControl");
  verticalLayout3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  scrollArea->setWidget(contents);
  verticalLayout2->addWidget(scrollArea);
  tabWidget->addTab(controlTab, tr("Visualization"));

  auto* objectsTab = new QWidget();
  objectsTab->setObjectName("objectsTab");
  auto* verticalLayout7 = new QVBoxLayout(objectsTab);
  verticalLayout7->setObjectName("verticalLayout_7");
  verticalLayout7->setContentsMargins(0, style()->pixelMetric(QStyle::PM_LayoutTopMargin), 0, 0);
  objectWidget = new ObjectManagerWidget(objectsTab);
  objectWidget->setObjectName("objectWidget");
  verticalLayout7->addWidget(objectWidget);
  tabWidget->addTab(objectsTab, tr("Objects"));

  auto* progressTab = new QWidget();
  progressTab->setObjectName("progressTab");
  auto* verticalLayout8 = new QVBoxLayout(progressTab);
  verticalLayout8->setObjectName("verticalLayout_8");
  verticalLayout8->setSpacing(0);
  verticalLayout8->setContentsMargins(0, 0, 0, 0);
  taskWidget = new TaskProcessorOverview(progressTab);
  taskWidget->setObjectName("taskWidget");
  verticalLayout8->addWidget(taskWidget);
  tabWidget->addTab(progressTab, tr("Tasks"));

  tabWidget->setCurrentIndex(VISUALIZATION_TAB);
  QMetaObject::connectSlotsByName(this);
}

void ModelControl::setModel(TavriLabModel* model) {
  model_ = model;
  if (!model_) return;
  normalizationControl->setModel(&model_->getSpectraGroupModel());
  spotControl->setModel(model_);
  regionControl->setRegionModelList(&model_->getRegions());
  regionControl->setPreviewRegionModelList(&model_->getSelectedRegions());
  labelsControl->setLabelsModel(&model_->getLabelsModel());
  componentAnalysisControl->setModel(&model_->getComponentAnalysisModel());
  mzImageControl->setSpectraGroupModel(&model_->getSpectraGroupModel());
  opticalImageControl->setModel(&model_->getOpticalImageModel());
  mzRangeControl->setMzRangeModel(&model_->getMzRangeModel());
  objectWidget->setModel(model_);
  taskWidget->setModel(model_);
  onModelStorageChanged();
  connect(model_, &TavriLabModel::storageChanged, this, &ModelControl::onModelStorageChanged);
  connect(model_, &TavriLabModel::storageUpdated, this, &ModelControl::onModelStorageUpdated);
}

void ModelControl::showTasksTab() {
  tabWidget->setCurrentIndex(TASKS_TAB);
}

void ModelControl::onModelStorageChanged() {
  const bool hasProject = model_ && model_->getStorage();
  if (hasProject) {
    onModelStorageUpdated("", "", TavriLabModel::GLOBAL);
  } else {
    snapshotComboBox->setObjects({}, nullptr);
  }
  clearControlButton->setEnabled(hasProject);
  saveSnapshotButton->setEnabled(hasProject);
  // A clear sets the same project again: its finished tasks stay listed.
  if (!clearing_) taskWidget->removeFinishedEntries();
}

void ModelControl::onModelStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut) {
  if (!model_ || !model_->getStorage()) return;
  const auto& storage = model_->getStorage();
  if (ut == TavriLabModel::GLOBAL) {
    tavri::ms::StorageObjectPtrList bookmarks{nullptr};
    for (const auto& bookmark : storage->getBookmarks()) bookmarks.push_back(bookmark);
    snapshotComboBox->setObjects(bookmarks, nullptr);
    return;
  }
  if (type != "Bookmark") return;
  switch (ut) {
    case TavriLabModel::ADDED:
      snapshotComboBox->addObject(storage->getObject(id));
      break;
    case TavriLabModel::REMOVED:
      snapshotComboBox->removeObject(id);
      break;
    case TavriLabModel::CHANGED:
      snapshotComboBox->updateAllObjects();
      break;
    case TavriLabModel::GLOBAL:
      break;
  }
}

void ModelControl::deleteSelectBookmark() {
  snapshotComboBox->setCurrentObject(nullptr);
}

void ModelControl::loadBookmark(tavri::ms::StorageObjectPtr obj) {
  const auto bookmark = std::dynamic_pointer_cast<tavri::ms::Bookmark>(obj);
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
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
  const auto bookmark = model_->createBookmark(dialog.getName());
  if (bookmark) dialog.saveMetaInformation(bookmark);
  callback.finished();
  progress.close();
}

void ModelControl::on_clearControlButton_clicked() {
  if (!model_) return;
  clearing_ = true;
  modelControlLog.info() << "Clearing Model...";
  const auto storage = model_->getStorage();
  model_->clear();
  model_->setStorage(storage);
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
  if (modelControlReadNumber(global.getValue("IntervalProcessingMode"), mode) && (mode == 0 || mode == 1)) {
    model_->setIntervalProcessingMode(static_cast<tavri::ms::pipeline::IntervalProcessingMode>(mode));
  }
  for (const auto& image : storage->getOpticalImages()) {
    if (image->getMetaValue("Overview Image") == "true") model_->getOpticalImageModel().setOpticalImage(image);
  }
  model_->getSpectraGroupModel().setSpectraGroup(storage->getSpectraGroups());
  model_->getRegions().add()->setRegion(storage->getRootRegion());
}

void ModelControl::onTaskScheduled(std::shared_ptr<Task> task) {
  notifications_.insert(task.get(),
                        NotificationManager::instance().postInfo("Task " + task->getName() + " scheduled", 6));
}

void ModelControl::onTaskStarted(std::shared_ptr<Task> task) {
  auto& notifications = NotificationManager::instance();
  if (notifications_.contains(task.get())) notifications.removeMessage(notifications_.value(task.get()));
  notifications_.insert(task.get(), notifications.postInfo("Task " + task->getName() + " started", 6));
}

void ModelControl::onTaskFinished(std::shared_ptr<Task> task) {
  auto& notifications = NotificationManager::instance();
  if (notifications_.contains(task.get())) notifications.removeMessage(notifications_.value(task.get()));
  auto* showTask = new QAction(tr("Show Task"), this);
  connect(showTask, &QAction::triggered, this, &ModelControl::showTasksTab);
  const bool cancelled = task->callback.isCancelled();
  const bool failed = task->callback.hasError();
  if (failed) {
    notifications.postWarningWithAction("Task " + task->getName() + " had an error", showTask, 30);
  } else if (!cancelled) {
    notifications.postMessage("Task " + task->getName() + " finished", showTask, 30, "#ecf9fc");
  } else {
    delete showTask;
  }
  QApplication::alert(QApplication::activeWindow(), 0);
  notifications_.remove(task.get());
}

void ModelControl::onLoaderFrameChanged(int) {
  const auto& processor = TaskProcessor::instance();
  const bool busy = processor.getQueuedTaskCount() > 0 || processor.hasCurrentTask();
  if (busy) {
    tabWidget->setTabIcon(TASKS_TAB, QIcon(loaderMovie_->currentPixmap()));
  } else if (!tabWidget->tabIcon(TASKS_TAB).isNull()) {
    // Only once: an idle panel does not lay out its tab bar on every frame.
    tabWidget->setTabIcon(TASKS_TAB, QIcon());
  }
}
