/*
 * Manages the stored objects of a project in two panes, a region tree and a list of the other
 * objects, and lets the user edit, tag, delete and export them. The application model drives the
 * panes: a new storage refills them, and later updates change single entries or rebuild all.
 * Delegate icons, double clicks and keys lead to the edit, delete and export methods. The export
 * menus store their object in exportObject, which the action slots read. Bulk operations bracket
 * their work with setBulkChange and put the list's filter back afterwards.
 */
#include "src/ModelControl/ObjectManager/ObjectManagerWidget.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <set>
#include <utility>

#include "Common/FileDialogs.h"
#include "Common/IconTheme.h"
#include "Common/ModelItemDataFilter.h"
#include "Common/QtCallback.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Common/tasks/TaskProcessor.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "Storage/Attributes/AttributeEditor.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/BulkTagEditor.h"
#include "Storage/EditStorageObjectDialog.h"
#include "Storage/ExportDialogs/ExportRegionToExchangeFormatDialog.h"
#include "Storage/ExportDialogs/ExportSpectraGroupDialog.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectItemRole.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/ModelControl/ObjectManager/ExportEditDeleteDelegate.h"
#include "src/ModelControl/ObjectManager/SnapshotImageSource.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/SvmModel.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/exporter/ExporterCSV.h"
#include "tavri/ms/exporter/ExporterRastovue.h"
#include "tavri/ms/exporter/writeResultList.h"
#include "tavri/ms/io/RegionExport.h"
#include "tavri/ms/reporting/Block.h"
#include "tavri/ms/reporting/HTMLReporter.h"
#include "tavri/ms/reporting/Image.h"
#include "tavri/utils/LocalClock.h"
#include "tavri/utils/Logger.h"
#include "ui_ObjectManagerWidget.h"

namespace {

const tavri::utils::Logger objectManagerLog("ObjectManager");

// Converts a typed list into the base pointer list that the list widget takes. The new pointers
// share ownership with the old ones; no object is copied.
template <typename T>
tavri::ms::StorageObjectPtrList objectManagerToStorageObjects(const std::vector<std::shared_ptr<T>>& objects) {
  return tavri::ms::StorageObjectPtrList(objects.begin(), objects.end());
}

// A null object gives an empty name, so log lines and messages can be built without a test.
std::string objectManagerName(const tavri::ms::StorageObjectPtr& object) {
  return object ? object->getName().toString() : std::string();
}

QString objectManagerQName(const tavri::ms::StorageObjectPtr& object) {
  return QString::fromStdString(objectManagerName(object));
}

std::string objectManagerProducer() {
  return (QCoreApplication::applicationName() + " Version " + QCoreApplication::applicationVersion()).toStdString();
}

// Walks the region and its descendants, parents before children. The children of an unchecked
// region are still visited, so a checked child below an unchecked parent is left out of the
// result.
void objectManagerCollectUnchecked(const tavri::ms::AbstractRegionPtr& region, const std::set<std::string>& checked,
                                   tavri::ms::AbstractRegionPtrList& unchecked) {
  if (!region) return;
  if (checked.count(region->getId()) == 0) unchecked.push_back(region);
  for (const auto& child : region->getChildren()) objectManagerCollectUnchecked(child, checked, unchecked);
}

// Turns the checked regions into their complement within the tree below region. Regions are
// compared by id, not by pointer. For a region A with children B and C, where A and B are checked,
// the result holds C.
tavri::ms::AbstractRegionPtrList objectManagerUncheckedRegions(const tavri::ms::AbstractRegionPtr& region,
                                                               const tavri::ms::AbstractRegionPtrList& checkedRegions) {
  std::set<std::string> checked;
  for (const auto& one : checkedRegions) {
    if (one) checked.insert(one->getId());
  }
  tavri::ms::AbstractRegionPtrList unchecked;
  objectManagerCollectUnchecked(region, checked, unchecked);
  return unchecked;
}

QFont objectManagerBoldFont() {
  QFont bold;
  bold.setWeight(75);
  return bold;
}

}  // namespace

bool isOverviewImage(const tavri::ms::StorageObjectPtr& object) {
  return object && object->getMetaValue("Overview Image") == "true";
}

// Finds a path that does not overwrite anything. A free path is returned unchanged; a taken one
// gets "_" and the local time appended. If that path is taken too, as with a second call in the
// same second, the result is empty and the caller has to report it.
QString uniqueOutputPath(const QString& path) {
  if (!QFileInfo::exists(path)) return path;
  std::tm now = tavri::utils::LocalClock::now();
  // std::tm counts years from 1900 and months from 0, whereas QDate takes the full year and months
  // from 1.
  const QDateTime stamp(QDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday),
                        QTime(now.tm_hour, now.tm_min, now.tm_sec));
  // The time is written with hyphens because a colon is not allowed in Windows file names.
  const QString stamped = path + "_" + stamp.toString("yy.MM.dd hh-mm-ss");
  if (QFileInfo::exists(stamped)) return QString();
  return QFileInfo(stamped).absoluteFilePath();
}

// Writes the stored bytes of an optical image as they are, without encoding them anew, so the file
// has the format the image was stored in. Returns false for a null object, another type, an empty
// file name, or when opening or writing fails.
bool writeOpticalImageFile(const QString& fileName, const tavri::ms::StorageObjectPtr& object) {
  if (!object || object->getType() != "OpticalImage" || fileName.isEmpty()) return false;
  auto image = std::dynamic_pointer_cast<tavri::ms::OpticalImage>(object);
  if (!image) return false;
  const tavri::ms::ImageRecord record = image->getImageData();
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const auto size = static_cast<qint64>(record.bytes.size());
  if (file.write(record.bytes.data(), size) != size) return false;
  // write may leave data in the file's buffer and close pushes it to the disk, so the error state
  // is read after closing.
  file.close();
  return file.error() == QFileDevice::NoError;
}

// Builds one report block with an image element for each picture of the bookmark. The caller takes
// ownership of the returned pointer. The image sources share the failures list, which therefore
// has to be read after the report was written. A null object or one that is not a bookmark gives a
// block without images.
tavri::ms::reporting::Block* buildBookmarkReportBlock(const tavri::ms::StorageObjectPtr& bookmark,
                                                       std::shared_ptr<std::vector<std::string>> failures) {
  const std::string name = objectManagerName(bookmark);
  std::vector<std::unique_ptr<tavri::ms::reporting::Element>> images;
  if (auto stored = std::dynamic_pointer_cast<tavri::ms::Bookmark>(bookmark)) {
    for (auto& record : stored->getImages()) {
      images.push_back(std::make_unique<tavri::ms::reporting::Image>(
          name, std::string(), std::make_unique<SnapshotImageSource>(std::move(record), failures)));
    }
  }
  const std::string description =
      bookmark ? bookmark->getMetaValue("Description") + " " + bookmark->getMetaValue("Date") : std::string(" ");
  return new tavri::ms::reporting::Block(name, description, std::move(images));
}

ObjectManagerWidget::ObjectManagerWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ObjectManagerWidget>()) {
  ui_->setupUi(this);
  // Sends the key presses of both panes through eventFilter, which opens the export menu for the
  // current entry.
  ui_->objectListWidget->installEventFilter(this);
  ui_->regionTreeWidget->installEventFilter(this);

  ui_->regionTreeWidget->setContextMenuEntry(RegionTreeWidget::SelectCheckedRegions, QString(), true);
  ui_->regionTreeWidget->setContextMenuEntry(RegionTreeWidget::DeselectAllRegions, QString(), true);
  ui_->objectListWidget->showTagComboBox();
  ui_->objectListWidget->setUseTreeModel(true);

  connect(ui_->objectListWidget, &StorageObjectListWidget::objectDoubleClicked, this,
          &ObjectManagerWidget::onObjectDoubleClicked);
  connect(ui_->regionTreeWidget, &RegionTreeWidget::regionDoubleClicked, this,
          &ObjectManagerWidget::onRegionDoubleClicked);
  connect(ui_->regionTreeWidget, &RegionTreeWidget::checkStateChanged, this,
          &ObjectManagerWidget::onObjectCheckedStateChanged);
  connect(ui_->regionTreeWidget, &RegionTreeWidget::uncheckedAll, this,
          &ObjectManagerWidget::onObjectCheckedStateChanged);
  // The search field of the region tree filters the object list as well, so one search text serves
  // both panes.
  connect(ui_->regionTreeWidget, &RegionTreeWidget::searchStringChanged, ui_->objectListWidget,
          &StorageObjectListWidget::setFilterString);

  // skipTopLevelRows stays off here: top-level rows of the tree offer export and edit, but no
  // delete icon.
  auto* regionDelegate = new ExportEditDeleteDelegate(this);
  ui_->regionTreeWidget->setItemDelegate(regionDelegate);
  ui_->regionTreeWidget->setExpandsOnDoubleClick(false);
  ui_->regionTreeWidget->setAlternatingRowColors(true);
  connect(regionDelegate, &ExportEditDeleteDelegate::edit, this, &ObjectManagerWidget::onRegionDelegateEdit);
  connect(regionDelegate, &ExportEditDeleteDelegate::remove, this, &ObjectManagerWidget::onRegionDelegateRemove);
  connect(regionDelegate, &ExportEditDeleteDelegate::save, this, &ObjectManagerWidget::onRegionDelegateExport);

  // The kind rows of the grouped list get no icons.
  auto* objectDelegate = new ExportEditDeleteDelegate(this);
  objectDelegate->setSkipTopLevelRows(true);
  ui_->objectListWidget->setItemDelegate(objectDelegate);
  ui_->objectListWidget->setCheckable(true);
  ui_->objectListWidget->setAlternatingRowColors(true);
  ui_->objectListWidget->setHeaderVisible(true);
  connect(objectDelegate, &ExportEditDeleteDelegate::edit, this, &ObjectManagerWidget::onObjectDelegateEdit);
  connect(objectDelegate, &ExportEditDeleteDelegate::remove, this, &ObjectManagerWidget::onObjectDelegateRemove);
  connect(objectDelegate, &ExportEditDeleteDelegate::save, this, &ObjectManagerWidget::onObjectDelegateExport);
  connect(ui_->objectListWidget, &StorageObjectListWidget::checkStateChanged, this,
          &ObjectManagerWidget::onObjectCheckedStateChanged);
  // The rows' icons show while the mouse is over a row: the views hear the mouse only with hover events.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ui_->regionTreeWidget->getTreeView()),
                                  ui_->objectListWidget->findChild<QAbstractItemView*>("objectListView")}) {
    if (view) view->viewport()->setAttribute(Qt::WA_Hover);
  }

  createExportActions();
}

RegionTreeWidget* ObjectManagerWidget::getRegionTreeWidget() const { return ui_->regionTreeWidget; }

StorageObjectListWidget* ObjectManagerWidget::getObjectListWidget() const { return ui_->objectListWidget; }

QToolButton* ObjectManagerWidget::getBulkTagButton() const { return ui_->bulkTagButton; }

QToolButton* ObjectManagerWidget::getDeleteButton() const { return ui_->deleteButton; }

ObjectManagerWidget::~ObjectManagerWidget() {
  // The filters write the replaced fonts back into models that still exist now.
  clearBoldFilters(objectBoldFilters);
  clearBoldFilters(regionBoldFilters);
}

// Creates the export actions and the menu that holds them. The actions start hidden, and the two
// show methods make visible what fits the chosen object. An action added here also has to go into
// the menu loop below and into one of those methods, or it does not appear.
void ObjectManagerWidget::createExportActions() {
  const QIcon icon = IconTheme::icon(":/Menus/Export");
  auto make = [&](QAction*& action, const QString& text, void (ObjectManagerWidget::*slot)()) {
    action = new QAction(icon, text, this);
    action->setVisible(false);
    connect(action, &QAction::triggered, this, slot);
  };
  make(exportToCsvAction, tr("Export to CSV"), &ObjectManagerWidget::onExportToCsvAction);
  make(exportMeanToCsvAction, tr("Export overview spectra to CSV"), &ObjectManagerWidget::onExportMeanToCsvAction);
  make(exportRegionToCsvAction, tr("Export region spots to CSV"), &ObjectManagerWidget::onExportRegionToCsvAction);
  make(exportLoadingsCsvAction, tr("Export loadings to CSV"), &ObjectManagerWidget::onExportLoadinsCsvAction);
  make(exportScoresCsvAction, tr("Export scores to CSV"), &ObjectManagerWidget::onExportScoresCsvAction);
  make(exportSpectraGroupCsvAction, tr("Export spectra to CSV"), &ObjectManagerWidget::onExportSpectraGroupCsvAction);
  make(exportToRastovueAction, tr("Export to Rastovue"), &ObjectManagerWidget::onExportToRastovueAction);
  make(exportToImzMlAction, tr("Export to imzML"), &ObjectManagerWidget::onExportToImzMlAction);
  make(exportToMetaspaceAction, tr("Export to MetaSpace"), &ObjectManagerWidget::onExportToMetaspace);
  make(exportToImageFileAction, tr("Export to Image File"), &ObjectManagerWidget::onExportToImageFileAction);
  make(exportToHtmlAction, tr("Export to HTML report"), &ObjectManagerWidget::onExportToHtml);
  make(exportToExchangeFormatAction, tr("Export to Tavri exchange Format"),
       &ObjectManagerWidget::onExportToExchangeFormat);
  exportMenu = new QMenu(this);
  for (QAction* action : {exportToCsvAction, exportMeanToCsvAction, exportRegionToCsvAction, exportLoadingsCsvAction,
                          exportScoresCsvAction, exportSpectraGroupCsvAction, exportToRastovueAction,
                          exportToImzMlAction, exportToMetaspaceAction, exportToImageFileAction, exportToHtmlAction,
                          exportToExchangeFormatAction}) {
    exportMenu->addAction(action);
  }
}

// Fills both panes from the model and then follows its signals. onModelStorageChanged runs before
// the null test so that a null model empties the panes.
void ObjectManagerWidget::setModel(TavriLabModel* newModel) {
  model = newModel;
  if (model) model->getViewAttributeSync().addView(ui_->regionTreeWidget->getTreeView(), 2, 2);
  onModelStorageChanged();
  if (!model) return;
  connect(model, &TavriLabModel::storageChanged, this, &ObjectManagerWidget::onModelStorageChanged);
  connect(model, &TavriLabModel::storageUpdated, this, &ObjectManagerWidget::onModelStorageUpdated);
  connect(&model->getOpticalImageModel(), &OpticalImageModel::opticalImageChanged, this,
          &ObjectManagerWidget::buildBoldFilter);
  connect(&model->getMzRangeModel(), &MzRangeModel::mzRangeChanged, this, &ObjectManagerWidget::buildBoldFilter);
  connect(&model->getComponentAnalysisModel(), &ComponentAnalysisModel::componentAnalysisChanged, this,
          &ObjectManagerWidget::buildBoldFilter);
  connect(&model->getLabelsModel(), &LabelsModel::labelsChanged, this, &ObjectManagerWidget::buildBoldFilter);
  auto& regions = model->getRegions();
  connect(&regions, &ModelListBase::added, this, &ObjectManagerWidget::onRegionModelAdded);
  connect(&regions, &ModelListBase::endBulkChangeSignal, this, &ObjectManagerWidget::onRegionModelRegionChanged);
  // The added signal covers region models that come later; those already in the list are hooked up
  // here by index.
  for (int i = 0; i < static_cast<int>(regions.size()); ++i) onRegionModelAdded(i);
  buildBoldFilterForRegions();
}

// Refills both panes for the current storage, or empties them without one. While the widget is
// hidden the tree gets a null root and regionTreePending_ is set; showEvent then builds it. The
// flag is cleared first so that a wait left over from an earlier storage does not survive.
void ObjectManagerWidget::onModelStorageChanged() {
  regionTreePending_ = false;
  if (model && model->getStorage()) {
    if (isVisible()) {
      // The tree is built afresh from the project: refreshing it again at once would change nothing.
      ui_->regionTreeWidget->setRootRegion(model->getStorage()->getRootRegion());
    } else {
      // A project's tree of thousands of regions is built when the page is first shown, not
      // while the project opens behind another tab.
      ui_->regionTreeWidget->setRootRegion(nullptr);
      regionTreePending_ = true;
    }
    showStoredObjects(*model->getStorage());
  } else {
    ui_->objectListWidget->setObjects({});
    ui_->regionTreeWidget->setRootRegion(nullptr);
  }
}

// Builds the tree that onModelStorageChanged put off. Later shows return early because the flag is
// cleared before the work starts, and the storage is tested again since it may have gone in the
// meantime.
void ObjectManagerWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!regionTreePending_) return;
  regionTreePending_ = false;
  if (!model || !model->getStorage()) return;
  // The marks are set again over the whole tree once it is there, as when it was built at once.
  clearBoldFilters(regionBoldFilters);
  ui_->regionTreeWidget->showRootRegionFirst(model->getStorage()->getRootRegion());
  buildBoldFilterForRegions();
}

// Passes one storage change to the pane that shows the object. Mean spectra and sample positions
// appear in neither pane and are ignored. Region types go to the tree and the rest to the list,
// while a global change of another type refreshes both.
void ObjectManagerWidget::onModelStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut) {
  if (!model || !model->getStorage()) return;
  const auto& storage = model->getStorage();
  if (type == "MeanSpectrum" || type == "SamplePositions") return;
  if (type == "Region" || type == "AttributeRegion" || type == "AttributeValueRegion") {
    // A changed region refreshes its own row, but an added or removed one alters the structure, so
    // the tree is updated as a whole. For the attribute types, additions and removals are passed
    // over and a global change updates the tree.
    if (ut == TavriLabModel::CHANGED) {
      ui_->regionTreeWidget->updateItem(id);
    } else if (type == "Region" || ut == TavriLabModel::GLOBAL) {
      ui_->regionTreeWidget->updateTree();
    }
    return;
  }
  switch (ut) {
    case TavriLabModel::ADDED:
      // The lookup can give null when the id no longer leads to an object; nothing is added then.
      if (auto object = storage->getObject(id)) ui_->objectListWidget->addObject(object);
      break;
    case TavriLabModel::REMOVED:
      ui_->objectListWidget->removeObject(id);
      break;
    case TavriLabModel::CHANGED:
      ui_->objectListWidget->updateTagList(id);
      break;
    case TavriLabModel::GLOBAL:
      showStoredObjects(*storage);
      ui_->regionTreeWidget->updateTree();
      break;
  }
}

// Collects the kinds of objects shown in the list and sets them in one call, which replaces the
// former content. Regions are left out because they have their own tree. A new kind of object has
// to be appended here to appear after a project is opened or a global change arrives.
void ObjectManagerWidget::showStoredObjects(tavri::ms::IStorage& storage) {
  tavri::ms::StorageObjectPtrList objects;
  auto append = [&objects](const tavri::ms::StorageObjectPtrList& more) {
    objects.insert(objects.end(), more.begin(), more.end());
  };
  append(objectManagerToStorageObjects(storage.getComponentAnalyses()));
  append(objectManagerToStorageObjects(storage.getLabels()));
  append(objectManagerToStorageObjects(storage.getLdaModels()));
  append(objectManagerToStorageObjects(storage.getStructuralSvmModels()));
  append(objectManagerToStorageObjects(storage.getSvmModels()));
  append(objectManagerToStorageObjects(storage.getMzRanges()));
  append(objectManagerToStorageObjects(storage.getOpticalImages()));
  append(objectManagerToStorageObjects(storage.getBookmarks()));
  ui_->objectListWidget->setObjects(objects);
}

// Tree rows that stand for no region open the attribute editor instead of the edit dialog.
void ObjectManagerWidget::onRegionDelegateEdit(QModelIndex index) {
  if (auto region = ui_->regionTreeWidget->getRegion(index)) {
    editObject(region);
  } else if (model) {
    AttributeEditor editor(&model->getViewAttributeSync(), this);
    prompts().exec(editor);
  }
}

// The delegate emits remove for rows that have a parent, so a top-level row does not arrive here.
// The false marks a tree row, for which the overview image test is skipped.
void ObjectManagerWidget::onRegionDelegateRemove(QModelIndex index) {
  if (auto region = ui_->regionTreeWidget->getRegion(index)) deleteOneObject(region, false);
}

void ObjectManagerWidget::onRegionDelegateExport(QModelIndex index) {
  if (auto region = ui_->regionTreeWidget->getRegion(index)) showRegionExportMenu(region);
}

void ObjectManagerWidget::onRegionDoubleClicked(tavri::ms::AbstractRegionPtr obj) { editObject(obj); }

void ObjectManagerWidget::onObjectDoubleClicked(tavri::ms::StorageObjectPtr obj) { editObject(obj); }

void ObjectManagerWidget::onObjectDelegateEdit(QModelIndex index) {
  if (auto object = ui_->objectListWidget->getObject(index)) editObject(object);
}

void ObjectManagerWidget::onObjectDelegateRemove(QModelIndex index) {
  if (auto object = ui_->objectListWidget->getObject(index)) deleteOneObject(object, true);
}

void ObjectManagerWidget::onObjectDelegateExport(QModelIndex index) {
  showObjectExportMenu(ui_->objectListWidget->getObject(index));
}

// Edits made in the dialog can come back through onModelStorageUpdated and refresh the tag list of
// the object list. The filter is therefore read before the dialog opens and set again once it is
// accepted.
void ObjectManagerWidget::editObject(const tavri::ms::StorageObjectPtr& object) {
  if (!object) return;
  const int filter = ui_->objectListWidget->getFilter();
  EditStorageObjectDialog dialog(object, this);
  if (prompts().exec(dialog) == QDialog::Accepted) ui_->objectListWidget->setFilter(filter);
}

// Edits the tags of several objects as one bulk change. Ending the bulk change reports a global
// change, which refills the list, so the filter has to be restored after setBulkChange(false) and
// not before it.
void ObjectManagerWidget::editTags(const std::vector<tavri::ms::StorageObjectPtr>& objects) {
  const int filter = ui_->objectListWidget->getFilter();
  BulkTagEditor editor(this);
  editor.setObjects(objects);
  const auto storage = model ? model->getStorage() : nullptr;
  if (storage) storage->setBulkChange(true);
  prompts().exec(editor);
  if (storage) storage->setBulkChange(false);
  ui_->objectListWidget->setFilter(filter);
}

// No connect call names this slot: setupUi links it through Qt's connectSlotsByName, which goes by
// the pattern on_objectName_signalName. Renaming the button or the method breaks the link. The
// same holds for on_deleteButton_clicked.
void ObjectManagerWidget::on_bulkTagButton_clicked() {
  auto objects = ui_->objectListWidget->getCheckedObjects();
  const auto regions = ui_->regionTreeWidget->getCheckedRegions();
  objects.insert(objects.end(), regions.begin(), regions.end());
  if (!objects.empty()) editTags(objects);
}

// Returns true when deleting has to be refused, after telling the user. Queued tasks count as well
// as the running one, since they may start at any moment and use the objects.
bool ObjectManagerWidget::refuseWhileTasksRun() {
  const auto& tasks = TaskProcessor::instance();
  if (!tasks.hasCurrentTask() && tasks.getQueuedTaskCount() == 0) return false;
  prompts().information(this, tr("Warning"), tr("Deleting objects is not supported while tasks are running"),
                           QMessageBox::Ok);
  return true;
}

// Deletes the object of a single row after the two refusals. The overview image test comes first,
// as waiting for the tasks to end would not lift that one. deleteObject then asks the user.
void ObjectManagerWidget::deleteOneObject(const tavri::ms::StorageObjectPtr& object, bool isObjectRow) {
  if (isObjectRow && isOverviewImage(object)) {
    prompts().critical(this, tr("Error"),
                          tr("Deleting the overview image ") + "\"" + objectManagerQName(object) + "\"" +
                              tr(" is not allowed"));
    return;
  }
  if (refuseWhileTasksRun()) return;
  deleteObject(object);
}

// Asks, then removes the object from the storage it belongs to and flushes. The object must not be
// null. An exception is caught here because it must not pass through Qt's event loop; it is shown
// to the user, and the filter is restored in either case.
void ObjectManagerWidget::deleteObject(const tavri::ms::StorageObjectPtr& object) {
  const auto answer = prompts().warning(
      this, tr("Warning"),
      tr("Do you want to delete <b>") + objectManagerQName(object) +
          tr("</b>?<br>Deleting objects breaks bookmarks that are using these objects. "),
      QMessageBox::Yes | QMessageBox::No);
  if (answer == QMessageBox::No) return;
  const int filter = ui_->objectListWidget->getFilter();
  objectManagerLog.info() << "Deleting object: " << objectManagerName(object);
  try {
    if (auto storage = object->getStorage()) {
      storage->removeObject(*object);
      storage->flush();
    }
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
  }
  ui_->objectListWidget->setFilter(filter);
}

// Checks the whole selection before anything is deleted: the root region or an overview image
// among the checked entries stops the operation with a message, and the other entries stay too.
void ObjectManagerWidget::on_deleteButton_clicked() {
  const auto objects = ui_->objectListWidget->getCheckedObjects();
  const auto regions = ui_->regionTreeWidget->getCheckedRegions();
  const auto root = model && model->getStorage() ? model->getStorage()->getRootRegion() : nullptr;
  for (const auto& region : regions) {
    // The root is recognised by its id, so it is found even if the tree hands out another pointer
    // to it.
    if (root && region && region->getId() == root->getId()) {
      prompts().critical(this, tr("Error"),
                            tr("Deleting the root region ") + "\"" + objectManagerQName(root) + "\"" +
                                tr(" is not allowed"));
      return;
    }
  }
  for (const auto& object : objects) {
    if (isOverviewImage(object)) {
      prompts().critical(this, tr("Error"),
                            tr("Deleting the overview image ") + "\"" + objectManagerQName(object) + "\"" +
                                tr(" is not allowed"));
      return;
    }
  }
  std::vector<tavri::ms::StorageObjectPtr> all(objects.begin(), objects.end());
  all.insert(all.end(), regions.begin(), regions.end());
  if (all.empty()) return;
  if (refuseWhileTasksRun()) return;
  deleteObjects(all);
}

// Asks once for all objects and deletes them one after the other inside a bulk change. The first
// failure ends the loop; objects deleted before it stay deleted, because each removal is flushed
// on its own.
void ObjectManagerWidget::deleteObjects(const std::vector<tavri::ms::StorageObjectPtr>& objects) {
  const auto answer = prompts().warning(
      this, tr("Warning"),
      tr("Do you want to delete ") + QString::number(objects.size()) +
          tr(" objects?\r\nDeleting objects breaks bookmarks that are using these objects."),
      QMessageBox::Yes | QMessageBox::No);
  if (answer == QMessageBox::No) return;
  const int filter = ui_->objectListWidget->getFilter();
  ProgressReportDialog dialog(this);
  // Cancelling is switched off because the loop below does not look for a cancel request.
  dialog.disableCancel();
  dialog.setModal(true);
  dialog.show();
  auto& callback = dialog.getCallback();
  callback.status(0, 0, "Deleting objects (this can take several minutes)");
  const auto storage = model ? model->getStorage() : nullptr;
  if (storage) storage->setBulkChange(true);
  std::size_t count = 0;
  QString failure;
  for (const auto& object : objects) {
    // An object can be gone by the time its turn comes, for instance when an earlier removal took
    // it along, so its existence is tested right before the removal.
    if (!object || !object->exists()) continue;
    objectManagerLog.info() << "Delete object: " << objectManagerName(object);
    try {
      if (auto own = object->getStorage()) {
        own->removeObject(*object);
        own->flush();
      }
    } catch (const std::exception& e) {
      // The message is kept and shown at the end. Catching the exception inside the loop makes
      // sure that setBulkChange(false) is reached; otherwise the storage would stay in its bulk
      // change.
      failure = QString::fromStdString(e.what());
      break;
    }
    ++count;
    // Progress in percent of the objects asked for: after the third of four it is 75. Skipped
    // objects are not counted, so the last value can lie below 100.
    callback.progress(static_cast<double>(count) * 100.0 / static_cast<double>(objects.size()));
  }
  // Closing the bulk change reports one global change: list and tree are rebuilt.
  if (storage) storage->setBulkChange(false);
  callback.finished();
  // The global change has refilled the list by now, so the filter is set here and not earlier.
  ui_->objectListWidget->setFilter(filter);
  dialog.close();
  if (!failure.isEmpty()) showErrorBox(this, QMessageBox::Critical, tr("Error"), failure);
}

// Deleting a filter writes the replaced fonts back into its model, so this has to happen while
// that model still exists and before new filters are set on it.
void ObjectManagerWidget::clearBoldFilters(std::vector<ModelItemDataFilter*>& filters) {
  for (auto* filter : filters) delete filter;
  filters.clear();
}

// Marks the objects now in use in bold: the m/z range, the component analysis, the labels and the
// optical image. The old marks are removed first and the new ones built from scratch, so the slot
// can serve the change signals of all four models.
void ObjectManagerWidget::buildBoldFilter() {
  clearBoldFilters(objectBoldFilters);
  if (!model) return;
  std::vector<std::string> ids;
  const StorageObjectBasicInformation* shown[] = {&model->getMzRangeModel(), &model->getComponentAnalysisModel(),
                                                  &model->getLabelsModel(), &model->getOpticalImageModel()};
  for (const auto* information : shown) {
    // A model without an object has no id to look for and gets no filter.
    if (!information->isNull()) ids.push_back(information->getId());
  }
  const QFont bold = objectManagerBoldFont();
  for (const auto& id : ids) {
    auto* filter = new ModelItemDataFilter(this, true);
    filter->setModel(ui_->objectListWidget->getActiveModel());
    // Rows whose ObjectIdRole equals the id answer FontRole with the bold font.
    filter->setFilter(ObjectIdRole, QString::fromStdString(id), Qt::FontRole, bold, 0);
    objectBoldFilters.push_back(filter);
  }
}

// Does for the region tree what buildBoldFilter does for the list, with one filter for each region
// model that has an id. Region models without an id match no row and are skipped.
void ObjectManagerWidget::buildBoldFilterForRegions() {
  clearBoldFilters(regionBoldFilters);
  if (!model) return;
  const QFont bold = objectManagerBoldFont();
  auto& regions = model->getRegions();
  for (int i = 0; i < static_cast<int>(regions.size()); ++i) {
    const RegionModel* region = regions.at(i);
    if (!region || region->getId().empty()) continue;
    auto* filter = new ModelItemDataFilter(this, true);
    filter->setModel(ui_->regionTreeWidget->getModel());
    filter->setFilter(ObjectIdRole, QString::fromStdString(region->getId()), Qt::FontRole, bold, 0);
    regionBoldFilters.push_back(filter);
  }
}

// Follows one region model: both a change of its region and its destruction rebuild the bold
// marks. An index without a model is ignored.
void ObjectManagerWidget::onRegionModelAdded(int idx) {
  if (!model) return;
  RegionModel* region = model->getRegions().at(idx);
  if (!region) return;
  connect(region, &QObject::destroyed, this, &ObjectManagerWidget::onRegionModelRegionChanged);
  connect(region, &TemporaryRegionModel::regionChanged, this, &ObjectManagerWidget::onRegionModelRegionChanged);
}

// During a bulk change a rebuild for each region would be wasted work. setModel also connects
// endBulkChangeSignal to this slot, so the marks catch up when the bulk change ends.
void ObjectManagerWidget::onRegionModelRegionChanged() {
  if (model && model->getRegions().isInBulkChange()) return;
  buildBoldFilterForRegions();
}

void ObjectManagerWidget::onObjectCheckedStateChanged() {
  const auto regions = ui_->regionTreeWidget->getCheckedRegions();
  const auto objects = ui_->objectListWidget->getCheckedObjects();
  // One checked entry in either pane is enough to allow deleting.
  ui_->deleteButton->setEnabled(!regions.empty() || !objects.empty());
  ui_->bulkTagButton->setEnabled(!objects.empty() && regions.empty());
}

bool ObjectManagerWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_E && !(key->modifiers() & Qt::ControlModifier)) return QWidget::eventFilter(watched, event);
  // The pane that received the key decides which menu opens. Returning true consumes the key;
  // without a current entry the event goes on to the base class and then to the pane itself.
  if (watched == ui_->objectListWidget) {
    if (auto object = ui_->objectListWidget->getCurrentObject()) {
      showObjectExportMenu(object);
      return true;
    }
  } else if (watched == ui_->regionTreeWidget) {
    if (auto region = ui_->regionTreeWidget->getCurrentRegion()) {
      showRegionExportMenu(region);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Opens the export menu for a list object. The action slots take no argument, so the object is
// stored in exportObject for them. All actions are hidden first, since the menu is shared with the
// regions and would otherwise keep the choice of the last call.
void ObjectManagerWidget::showObjectExportMenu(const tavri::ms::StorageObjectPtr& object) {
  exportObject = object;
  for (QAction* action : exportMenu->actions()) action->setVisible(false);
  if (object) {
    const bool isAnalysis = static_cast<bool>(std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(object));
    // A component analysis is excluded from the plain CSV action because it has two CSV exports of
    // its own, one for loadings and one for scores.
    exportToCsvAction->setVisible(tavri::ms::exporter::canExportToCsv(object) && !isAnalysis);
    exportLoadingsCsvAction->setVisible(isAnalysis);
    exportScoresCsvAction->setVisible(isAnalysis);
    exportToRastovueAction->setVisible(tavri::ms::exporter::canExportToRastovue(object));
    exportToImageFileAction->setVisible(object->getType() == "OpticalImage");
    exportToHtmlAction->setVisible(object->getType() == "Bookmark");
  }
  popUpExportMenu();
}

// Opens the export menu for a region. The five actions below suit any region, whereas the
// MetaSpace export is offered when the storage's global meta information gives "Square" as
// AxisType; without a storage it stays hidden.
void ObjectManagerWidget::showRegionExportMenu(const tavri::ms::StorageObjectPtr& region) {
  exportObject = region;
  for (QAction* action : exportMenu->actions()) action->setVisible(false);
  for (QAction* action : {exportMeanToCsvAction, exportRegionToCsvAction, exportSpectraGroupCsvAction,
                          exportToImzMlAction, exportToExchangeFormatAction}) {
    action->setVisible(true);
  }
  bool square = false;
  if (region) {
    if (auto storage = region->getStorage()) {
      auto global = storage->getGlobalMetaInformation();
      global.setPath("");
      square = global.getValue("AxisType") == "Square";
    }
  }
  exportToMetaspaceAction->setVisible(square);
  popUpExportMenu();
}

void ObjectManagerWidget::popUpExportMenu() {
  // popup returns at once instead of waiting for a choice. The chosen action runs later, which is
  // why the object is kept in a member and not in a local variable of the show methods.
  exportMenu->popup(QCursor::pos());
}

// Runs an export step and turns a std::exception into a log entry and an error box, so that it
// does not leave the slot. The format text follows the object's name directly in the log and has
// to start with a space, as in " to csv format".
template <typename Export>
void ObjectManagerWidget::runExport(const char* format, Export&& exportWork) {
  try {
    exportWork();
  } catch (const std::exception& e) {
    objectManagerLog.error() << "Error during export of " << objectManagerName(exportObject) << format << ": "
                             << e.what();
    showErrorBox(this, QMessageBox::Critical, tr("Error"), tr("Export failed: ") + QString::fromStdString(e.what()));
  }
}

// An empty result means that the user cancelled; callers stop without a message then.
QString ObjectManagerWidget::askForFile(const QString& suggestedName, const QString& filter) {
  return getSaveFileNameWithLastDir(this, tr("Select File Name"), QString(), suggestedName, filter);
}

// Common frame of the CSV exports: suggests the object's name with .csv, so "Peaks" becomes
// "Peaks.csv", and calls write with the chosen path as UTF-8. write is called before this method
// returns, so callers may capture their local variables by reference.
void ObjectManagerWidget::exportCsv(const std::function<void(const std::string&)>& write) {
  const std::string name = objectManagerName(exportObject);
  objectManagerLog.info() << "Awaiting user input for export of " << name << " to csv format";
  const QString file = askForFile(QString::fromStdString(name) + ".csv", "CSV File (*.csv)");
  if (file.isEmpty()) return;
  objectManagerLog.info() << "Exporting to " << file.toStdString();
  runExport(" to csv format", [&] {
    write(file.toStdString());
    objectManagerLog.info() << "Finished export of " << name << " to " << file.toStdString();
  });
}

void ObjectManagerWidget::onExportToCsvAction() {
  // The local copy keeps the object alive and unchanged while the file dialog is open, even if
  // exportObject is set anew. The two special types are tested before the general case because
  // they have their own writers, which the last branch would bypass.
  auto object = exportObject;
  if (auto threshold = std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(object)) {
    exportCsv([&](const std::string& path) {
      tavri::ms::exporter::ExporterCSV exporter(path, objectManagerProducer());
      exporter.writeThresholdMzRange(threshold);
    });
  } else if (auto lda = std::dynamic_pointer_cast<tavri::ms::LdaModel>(object)) {
    exportCsv([&](const std::string& path) {
      tavri::ms::exporter::ExporterCSV exporter(path, objectManagerProducer());
      // Without an application model a default Quantity is passed as interval width.
      exporter.writeLdaModel(lda, true, model ? model->getIntervalWidth() : tavri::ms::Quantity());
    });
  } else if (tavri::ms::exporter::canExportToCsv(object)) {
    exportCsv([&](const std::string& path) {
      tavri::ms::exporter::ExporterCSV exporter(path, objectManagerProducer());
      exporter.writeObject(object);
    });
  }
}

void ObjectManagerWidget::onExportLoadinsCsvAction() {
  // The action is visible for component analyses alone, so the cast is expected to succeed. The
  // scores export differs just in the last argument of the writer: 1 here, 0 there.
  auto analysis = std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(exportObject);
  exportCsv([&](const std::string& path) {
    tavri::ms::exporter::ExporterCSV exporter(path, objectManagerProducer());
    exporter.writeComponentAnalysis(analysis, 1);
  });
}

void ObjectManagerWidget::onExportScoresCsvAction() {
  auto analysis = std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(exportObject);
  exportCsv([&](const std::string& path) {
    tavri::ms::exporter::ExporterCSV exporter(path, objectManagerProducer());
    exporter.writeComponentAnalysis(analysis, 0);
  });
}

void ObjectManagerWidget::onExportMeanToCsvAction() {
  if (!exportObject) return;
  const std::string name = objectManagerName(exportObject);
  objectManagerLog.info() << "Awaiting user input for export of " << name << " to csv format";
  auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(exportObject);
  if (!region) return;
  const QString file = askForFile(QString::fromStdString(name) + ".csv", "CSV File (*.csv)");
  if (file.isEmpty()) return;
  objectManagerLog.info() << "Exporting to " << file.toStdString();
  runExport(" to csv format", [&] {
    // The mean spectrum is looked up for the normalization now in use, so the file matches the
    // current choice; without a model it is looked up with a null normalization.
    const auto normalization = model ? model->getSpectraGroupModel().getNormalization() : nullptr;
    auto mean = region->getMeanSpectrum(normalization);
    // If no mean spectrum is stored yet, it is calculated under a progress dialog and then asked
    // for again, since the calculation hands back no result here. Cancelling or an error ends the
    // export before the file is opened.
    if (!mean) {
      ProgressReportDialog dialog(nullptr);
      auto& callback = dialog.getCallback();
      dialog.run([&region, &callback] { region->calculateMeanSpectrum(callback); }, 0);
      if (callback.isCancelled() || dialog.hasError()) return;
      mean = region->getMeanSpectrum(normalization);
    }
    tavri::ms::exporter::ExporterCSV exporter(file.toStdString(), objectManagerProducer());
    exporter.writeObject(mean);
    objectManagerLog.info() << "Finished export of " << name << " to " << file.toStdString();
  });
}

void ObjectManagerWidget::onExportRegionToCsvAction() {
  auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(exportObject);
  if (!region) return;
  exportCsv([&](const std::string& path) {
    tavri::ms::exporter::ExporterCSV exporter(path, objectManagerProducer());
    exporter.writeObject(region);
  });
}

// Serves the three exports that share one dialog; mode is 0 for imzML, 1 for CSV and 2 for
// METASPACE. The spectra group, normalization and m/z range now in use are passed to the dialog;
// without a range the id stays empty. The .csv ending is added to the suggested name in mode 1.
void ObjectManagerWidget::exportWithSpectraGroupDialog(int mode, const char* format) {
  const std::string name = objectManagerName(exportObject);
  objectManagerLog.info() << "Awaiting user input for export of " << name << format;
  runExport(format, [&] {
    std::string mzRangeId;
    tavri::ms::StorageObjectPtr spectraGroup;
    tavri::ms::StorageObjectPtr normalization;
    if (model) {
      spectraGroup = model->getSpectraGroupModel().getSpectraGroup();
      normalization = model->getSpectraGroupModel().getNormalization();
      if (const auto& range = model->getMzRangeModel().getMzRange()) mzRangeId = range->getId();
    }
    ExportSpectraGroupDialog dialog(mode, spectraGroup, exportObject, normalization, mzRangeId,
                                    mode == 1 ? name + ".csv" : name, this);
    if (model) dialog.setIntervalWidth(model->getIntervalWidth());
    prompts().exec(dialog);
  });
  objectManagerLog.info() << "Finished export of " << name;
}

void ObjectManagerWidget::onExportSpectraGroupCsvAction() { exportWithSpectraGroupDialog(1, " to csv format"); }

void ObjectManagerWidget::onExportToImzMlAction() { exportWithSpectraGroupDialog(0, " to imzml format"); }

void ObjectManagerWidget::onExportToMetaspace() { exportWithSpectraGroupDialog(2, " to METASPACE format"); }

void ObjectManagerWidget::onExportToExchangeFormat() {
  auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(exportObject);
  if (!region) return;
  const std::string name = objectManagerName(region);
  objectManagerLog.info() << "Awaiting user input for export of " << name << " to exchange format";
  runExport(" to exchange format", [&] {
    ExportRegionToExchangeFormatDialog dialog(region, this);
    // Leaving the dialog or the file question returns from the lambda, which ends the export
    // without an error.
    if (prompts().exec(dialog) != QDialog::Accepted) return;
    const auto storage = region->getStorage();
    // completeBaseName removes just the last suffix, so a project file "Kidney.v2.abc" gives
    // "Kidney.v2". With a region "Tumor" the suggested name is "Kidney.v2 - Tumor.tvx".
    const QString project = storage ? QFileInfo(QString::fromStdString(storage->getFileName())).completeBaseName()
                                    : QString();
    const QString file =
        askForFile(project + " - " + QString::fromStdString(name) + ".tvx", "Tavri Exchange Format (*.tvx)");
    if (file.isEmpty()) return;
    objectManagerLog.info() << "Exporting to " << file.toStdString();
    tavri::ms::io::RegionExport exporter(region, dialog.getSelectedImage());
    // The dialog lists the regions to write; the writer takes those left out.
    exporter.setExcludedRegions(objectManagerUncheckedRegions(region, dialog.getCheckedRegions()));
    exporter.setCompress(dialog.isCompressed());
    // Going through UTF-16 keeps characters outside the local code page intact on Windows.
    std::filesystem::path path(file.toStdU16String());
    // The ending is appended, not exchanged: "scan.2" becomes "scan.2.tvx" and keeps its ".2". The
    // comparison is case-sensitive, so "scan.TVX" gets the ending as well.
    if (path.extension() != ".tvx") path += ".tvx";
    exporter.write(path.u8string());
    objectManagerLog.info() << "Finished export of " << name << " to " << file.toStdString();
  });
}

void ObjectManagerWidget::onExportToRastovueAction() {
  const std::string name = objectManagerName(exportObject);
  objectManagerLog.info() << "Awaiting user input for export of " << name << " to Rastovue format";
  const QString file = askForFile(QString::fromStdString(name), QString());
  if (file.isEmpty()) return;
  objectManagerLog.info() << "Exporting to " << file.toStdString();
  runExport(" to Rastovue format", [&] {
    // The settings are variables of the exporter namespace and not arguments, so they have to be
    // set before the call; they keep their values after it.
    if (model) tavri::ms::exporter::resultListIntervalWidth = model->getIntervalWidth();
    tavri::ms::exporter::resultListSplitOverlaps = true;
    tavri::ms::exporter::exportToRastovue(exportObject, file.toStdString());
    objectManagerLog.info() << "Finished export of " << name << " to " << file.toStdString();
  });
}

void ObjectManagerWidget::onExportToImageFileAction() {
  const std::string name = objectManagerName(exportObject);
  objectManagerLog.info() << "Awaiting user input for export of " << name << " to image format";
  runExport(" to image format", [&] {
    auto image = std::dynamic_pointer_cast<tavri::ms::OpticalImage>(exportObject);
    QString type = image ? QString::fromStdString(image->getImageData().type) : QString();
    // The type may be stored with or without a leading dot. Removing it makes ".png" and "png"
    // give the same filter pattern, *.png.
    if (type.startsWith('.')) type.remove(0, 1);
    const QString file = askForFile(QString::fromStdString(name), type + " File (*." + type + ");");
    if (file.isEmpty()) return;
    objectManagerLog.info() << "Exporting to " << file.toStdString();
    // An existing file is removed first, so that a file that cannot be replaced gets its own
    // message instead of the general one for failed saving.
    if (QFileInfo::exists(file) && !QFile::remove(file)) {
      prompts().warning(this, tr("Warning"), tr("Could not overwrite ") + file, QMessageBox::Ok);
      return;
    }
    if (!writeOpticalImageFile(file, exportObject)) {
      objectManagerLog.info() << "Error during export of " << name << " to " << file.toStdString();
      prompts().information(this, tr("Error"), tr("Cannot save image."), QMessageBox::Ok);
      return;
    }
    objectManagerLog.info() << "Finished export of " << name << " to " << file.toStdString();
  });
}

// Writes an HTML report for the chosen bookmark into a folder the user picks. The bookmark is
// turned into a block, the block is put below a root element, and the reporter writes that tree to
// a path that is not in use yet.
void ObjectManagerWidget::onExportToHtml() {
  const std::vector<tavri::ms::StorageObjectPtr> bookmarks{exportObject};
  const QString folder =
      prompts().getExistingDirectory(this, tr("Save At"), QString(), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return;
  runExport(" to HTML report", [&] {
    const auto storage = exportObject ? exportObject->getStorage() : nullptr;
    std::vector<std::unique_ptr<tavri::ms::reporting::Element>> children;
    auto failures = std::make_shared<std::vector<std::string>>();
    // The vector's unique_ptr takes over the raw pointer that buildBookmarkReportBlock returns.
    for (const auto& bookmark : bookmarks) children.emplace_back(buildBookmarkReportBlock(bookmark, failures));
    const tavri::ms::reporting::Block root(
        "Report", "Generated from " + (storage ? storage->getFileName() : std::string()), std::move(children));
    // The first report in a folder is called "Report"; later ones get the time appended, so
    // earlier reports are kept.
    const QString target = uniqueOutputPath(folder + QDir::separator() + QString::fromStdString(root.getTitle()));
    if (target.isEmpty()) {
      prompts().information(this, tr("Error"), tr("Cannot save generated report to this folder."),
                               QMessageBox::Ok);
      return;
    }
    tavri::ms::reporting::HTMLReporter reporter(root, root.getTitle(), target.toStdString());
    reporter.write();
    // The image sources report failed pictures while the reporter writes, so the list is complete
    // only after write(). Such failures do not stop the report; the user gets their paths in one
    // warning.
    if (!failures->empty()) {
      QString list;
      for (const auto& path : *failures) list += "\n" + QString::fromStdString(path);
      prompts().warning(this, tr("Warning"), tr("Could not write these report images:") + list, QMessageBox::Ok);
    }
  });
}
