/*
 * Ties the region tree to two model lists: checked rows to regionModels, the visible regions, and
 * selected rows to previewRegionModels. Tree signals edit the lists, and list signals write back
 * to the tree, largely under a QSignalBlocker so that the echo starts no second round. While a
 * list is in a bulk change the slots for single models return early, and the end of the change
 * brings the tree up to date in one go. Project notifications refresh rows, and the buttons and
 * menus open dialogs that create, move, colour or tag regions.
 */
#include "src/ModelControl/RegionControl.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string>

#include <QAction>
#include <QColor>
#include <QColorDialog>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

#include "Common/AutoCompleterActionDelegate.h"
#include "Common/IconTheme.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Storage/Attributes/AttributeEditor.h"
#include "Storage/Attributes/RegionAttributeEditor.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/EditStorageObjectDialog.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeModelPath.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ModelControl/RegionLists.h"
#include "src/ModelControl/RegionMoveFilter.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpotList.h"
#include "tavri/utils/Logger.h"
#include "ui_RegionControl.h"

namespace {

const tavri::utils::Logger regionControlLog("RegionControl");

// Holds one level of the project's bulk change, so that its observers hear of the edits once.
class RegionControlBulkChange {
public:
  explicit RegionControlBulkChange(tavri::ms::IStorage& storage) : storage_(storage) { storage_.setBulkChange(true); }
  ~RegionControlBulkChange() { storage_.setBulkChange(false); }
  // A copy would close the same level a second time when it is destroyed.
  RegionControlBulkChange(const RegionControlBulkChange&) = delete;
  RegionControlBulkChange& operator=(const RegionControlBulkChange&) = delete;

private:
  tavri::ms::IStorage& storage_;
};

// The same for a model list.
class RegionControlModelBulkChange {
public:
  // A null list is accepted; the guard then does nothing at either end.
  explicit RegionControlModelBulkChange(ModelListBase* models) : models_(models) {
    if (models_ != nullptr) models_->beginBulkChange();
  }
  ~RegionControlModelBulkChange() {
    if (models_ != nullptr) models_->endBulkChange();
  }
  RegionControlModelBulkChange(const RegionControlModelBulkChange&) = delete;
  RegionControlModelBulkChange& operator=(const RegionControlModelBulkChange&) = delete;

private:
  ModelListBase* models_;
};

// Exact match on the type names that storageUpdated lets through to the tree; other types are
// dropped there unless the update is global.
bool regionControlIsRegionType(const std::string& type) {
  return type == "Region" || type == "AttributeRegion" || type == "AttributeValueRegion";
}

}  // namespace

RegionControl::RegionControl(QWidget* parent, ModelList<RegionModel>* regionModels,
                             ModelList<TemporaryRegionModel>* previewRegionModels)
    : ModelControlBase(parent),
      ui_(std::make_unique<Ui::RegionControl>()),
      previewRegionModels(previewRegionModels) {
  ui_->setupUi(getContentWidget());
  RegionTreeWidget* tree = ui_->regionTreeWidget;
  tree->setItemsEditable(true);
  tree->setMultiSelection(true);
  tree->setContextMenuEntry(1, "Show enabled sub regions", true);
  tree->setContextMenuEntry(2, "Show enabled sub regions recursively", true);
  tree->setContextMenuEntry(4, "Hide all regions", true);
  tree->setContextMenuEntry(8, "Select all visible regions", true);
  tree->setContextMenuEntry(16, "Deselect all regions", true);
  // Qt's connection by slot name searches the object passed to setupUi, here the content widget.
  // The slots below belong to this control, so they are connected by hand.
  connect(ui_->unSelectAllButton, &QToolButton::clicked, this, &RegionControl::on_unSelectAllButton_clicked);
  connect(ui_->hideAllButton, &QToolButton::clicked, this, &RegionControl::on_hideAllButton_clicked);
  connect(ui_->saveButton, &QToolButton::clicked, this, &RegionControl::on_saveButton_clicked);
  connect(ui_->tagButton, &QToolButton::clicked, this, &RegionControl::on_tagButton_clicked);
  connect(ui_->colorButton, &QToolButton::clicked, this, &RegionControl::on_colorButton_clicked);
  connect(ui_->attributeSettings, &QToolButton::clicked, this, &RegionControl::on_attributeSettings_clicked);
  saveMenu = new QMenu(this);
  connect(saveMenu->addAction("Create new region from selected regions"), &QAction::triggered, this,
          &RegionControl::onCreateNewRegion);
  // Kept as a member because on_saveButton_clicked switches it on or off for the current selection
  // each time the menu opens.
  moveAction = saveMenu->addAction("Move selected regions into a new Region");
  connect(moveAction, &QAction::triggered, this, &RegionControl::onMoveToNewRegion);
  connect(tree, &RegionTreeWidget::checkStateChanged, this, &RegionControl::onRegionCheckStateChanged);
  connect(tree, &RegionTreeWidget::uncheckedAll, this, &RegionControl::onRegionAllUnchecked);
  connect(tree, &RegionTreeWidget::selectionChanged, this, &RegionControl::onSelectedRegionsChanged);
  connect(tree, &RegionTreeWidget::beginBulkChangeSignal, this, &RegionControl::onTreeViewBeginBulkChange);
  connect(tree, &RegionTreeWidget::endBulkChangeSignal, this, &RegionControl::onTreeViewEndBulkChange);
  connect(tree, &RegionTreeWidget::regionHeaderContextMenuRequested, this,
          &RegionControl::showRegionTreeHeaderContextMenu);
  connect(tree, &RegionTreeWidget::clickIdentityEvent, this, &RegionControl::onSelectColorForItem);
  itemDelegate = new AutoCompleterActionDelegate(258, 2, this);
  auto* editAction = new QAction(IconTheme::icon(":/Menus/Edit"), "Edit", this);
  itemDelegate->addAction(editAction);
  tree->setItemDelegate(itemDelegate);
  connect(editAction, &QAction::triggered, this, &RegionControl::onDelegateEditActionTriggered);
  // The widgets must exist by now: a list with an application model registers the tree view and
  // loads the root region straight away.
  setRegionModelList(regionModels);
  setTitle("Regions:");
  setIcon(QPixmap(":/StorageObjects/Region"));
  setObjectComboBoxVisible(false);
  setDefaultHeight(300);
}

RegionControl::~RegionControl() = default;

// The object combo box is hidden by the constructor and regions are chosen in the tree, so there
// is nothing to follow here.
void RegionControl::onCurrentObjectChanged(tavri::ms::StorageObjectPtr /*obj*/) {}

void RegionControl::showEvent(QShowEvent* event) {
  // Only the first show toggles the section; later shows leave it as the user last had it.
  if (!shownOnce) {
    shownOnce = true;
    toggleExpanded();
  }
  ModelControlBase::showEvent(event);
}

void RegionControl::setRegionModelList(ModelList<RegionModel>* models) {
  // Drops the old list's connections to this control, so that its models no longer check or
  // uncheck rows. Connections to the application are not touched here.
  if (regionModels != nullptr) disconnect(regionModels, nullptr, this, nullptr);
  regionModels = models;
  if (regionModels == nullptr) return;
  app_ = regionModels->getModel();
  if (app_ == nullptr) return;
  app_->getViewAttributeSync().addView(ui_->regionTreeWidget->getTreeView(), 2, 2);
  setModel(app_);
  onModelStorageChanged(app_->getStorage().get());
  // Two lists can share one application model. The unique connections keep a second call from
  // hooking the same slots twice, which would run each update twice.
  connect(app_, &TavriLabModel::storageChanged, this, &RegionControl::onModelStorageChanged, Qt::UniqueConnection);
  connect(app_, &TavriLabModel::storageUpdated, this, &RegionControl::storageUpdated, Qt::UniqueConnection);
  connect(app_, &TavriLabModel::storageLinked, this, &RegionControl::storageLinked, Qt::UniqueConnection);
  connect(regionModels, &ModelListBase::added, this, &RegionControl::onRegionModelAdded);
  connect(regionModels, &ModelListBase::endBulkChangeSignal, this, &RegionControl::onRegionModelListEndBulkChange);
  // The slot does not look at its sender: it compares the whole preview list with the tree's
  // selection. That makes it fit to catch up after a bulk change, during which it returns early.
  connect(&app_->getSelectedRegions(), &ModelListBase::endBulkChangeSignal, this,
          &RegionControl::onPreviewRegionModelDestroyed, Qt::UniqueConnection);
}

void RegionControl::setPreviewRegionModelList(ModelList<TemporaryRegionModel>* models) {
  if (previewRegionModels != nullptr) disconnect(previewRegionModels, nullptr, this, nullptr);
  previewRegionModels = models;
  // The flag describes the list's content, so it is worked out again for the new list; a null list
  // resets it to false.
  updatePreviewAttributeFlag();
  if (previewRegionModels != nullptr) {
    connect(previewRegionModels, &ModelListBase::added, this, &RegionControl::onPreviewRegionModelAdded);
  }
}

std::vector<tavri::ms::AbstractRegionPtr> RegionControl::loadedRegions() const {
  std::vector<tavri::ms::AbstractRegionPtr> loaded;
  if (regionModels == nullptr) return loaded;
  for (std::size_t i = 0; i < regionModels->size(); ++i) {
    // A model can be in the list without a region, for instance between add() and setRegion(), and
    // is then left out.
    if (auto region = regionModels->at(static_cast<int>(i))->getRegion()) loaded.push_back(region);
  }
  return loaded;
}

// Matches by id and not by pointer, so another object standing for the same region still finds its
// model. A null region or a missing list gives null, which callers read as "not visible".
RegionModel* RegionControl::findRegionModel(const tavri::ms::AbstractRegionPtr& region) const {
  if (regionModels == nullptr || !region) return nullptr;
  for (std::size_t i = 0; i < regionModels->size(); ++i) {
    RegionModel* model = regionModels->at(static_cast<int>(i));
    if (model->StorageObjectBasicInformation::getId() == region->getId()) return model;
  }
  return nullptr;
}

RegionModel* RegionControl::findRegionModelAt(const QModelIndex& index) const {
  const tavri::ms::AbstractRegionPtr region = ui_->regionTreeWidget->getRegion(index);
  return region ? findRegionModel(region) : nullptr;
}

// Builds title and tool tip anew from the visible models. Models named A and B give the title
// "Regions: A, B" and one spectra line each in the tip; with no models the title is the bare
// prefix.
void RegionControl::updateRegionInfo() {
  QStringList names;
  QString tip = "Visible Regions:";
  tavri::ms::SpotList all;
  if (regionModels != nullptr) {
    for (std::size_t i = 0; i < regionModels->size(); ++i) {
      RegionModel* model = regionModels->at(static_cast<int>(i));
      const QString name = model->StorageObjectBasicInformation::getName();
      names.push_back(name);
      tip += QString("\r\n%1: %2 Spectra").arg(name).arg(model->getSpots().size());
      // The total is the size of one merged list and not the sum of the counts above, so
      // SpotList::add decides how spots shared by two regions count.
      all.add(model->getSpots().toVector());
    }
  }
  tip += QString("\r\nTotal Spectra: %1").arg(all.size());
  setTitle("Regions: " + names.join(", "));
  setToolTipText(tip);
}

// Tells whether a selected region hangs below an attribute: it climbs from each preview's region
// to its topmost ancestor and tests that one's type. The loop stops at the first hit, so one such
// region among many is enough. A model without a region counts as no hit.
void RegionControl::updatePreviewAttributeFlag() {
  previewHasAttributeRegions = false;
  if (previewRegionModels == nullptr) return;
  for (std::size_t i = 0; i < previewRegionModels->size() && !previewHasAttributeRegions; ++i) {
    tavri::ms::AbstractRegionPtr top = previewRegionModels->at(static_cast<int>(i))->getRegion();
    while (top && top->getParent()) top = top->getParent();
    previewHasAttributeRegions = std::dynamic_pointer_cast<tavri::ms::AttributeRegion>(top) != nullptr;
  }
}

void RegionControl::enableSaveAndColor() {
  const bool previews = previewRegionModels != nullptr && !previewRegionModels->isEmpty();
  // Regions below an attribute can be coloured but not saved as a new region, so one of them in
  // the selection disables only the save button.
  ui_->saveButton->setEnabled(previews && !previewHasAttributeRegions);
  ui_->colorButton->setEnabled(previews);
}

void RegionControl::onRegionCheckStateChanged(tavri::ms::StorageObjectPtr obj, bool checked) {
  if (regionModels == nullptr || !obj) return;
  RegionModel* shown = findRegionModel(std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(obj));
  if (checked && shown == nullptr) {
    // The region is set after add(), so that onRegionModelAdded can already be listening when
    // regionChanged comes. Title and check mark then follow from that signal and are not updated
    // here.
    regionModels->add()->setRegion(std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(obj));
  } else if (shown != nullptr) {
    // A row checked again while its model exists takes the model away, as unchecking does.
    regionModels->remove(shown);
  }
  enableSaveAndColor();
}

void RegionControl::onRegionAllUnchecked() {
  if (regionModels != nullptr) regionModels->clear();
  updateRegionInfo();
}

// The list is not cleared here; onRegionAllUnchecked does that when the tree reports that it was
// unchecked.
void RegionControl::on_hideAllButton_clicked() { ui_->regionTreeWidget->uncheckAll(); }

void RegionControl::on_unSelectAllButton_clicked() { ui_->regionTreeWidget->setSelected({}); }

void RegionControl::onRegionModelAdded(int idx) {
  RegionModel* model = regionModels->at(idx);
  connect(model, &TemporaryRegionModel::regionChanged, this, &RegionControl::onRegionModelRegionChanged);
  connect(model, &QObject::destroyed, this, &RegionControl::onRegionModelDestroyed);
}

void RegionControl::onRegionModelRegionChanged() {
  // In a bulk change this would run for each model; onRegionModelListEndBulkChange sets all check
  // marks at once instead.
  if (regionModels == nullptr || regionModels->isInBulkChange()) return;
  // Works only when called through a signal, since the model is taken from sender().
  auto* model = qobject_cast<RegionModel*>(sender());
  if (model == nullptr || !model->getRegion()) return;
  {
    // Without the blocker the check would come back to onRegionCheckStateChanged, which would find
    // the model already there and remove it again.
    const QSignalBlocker blocker(ui_->regionTreeWidget);
    ui_->regionTreeWidget->checkRegion(model->getRegion());
  }
  updateRegionInfo();
}

// The dying model can no longer be asked for its region, so the row is found by difference:
// checked rows minus loaded regions. With A, B and C checked and models left for A and C, B is
// unchecked.
void RegionControl::onRegionModelDestroyed() {
  if (regionModels == nullptr || regionModels->isInBulkChange()) return;
  std::vector<tavri::ms::StorageObjectPtr> checked;
  for (const auto& region : ui_->regionTreeWidget->getCheckedRegions()) checked.push_back(region);
  std::vector<tavri::ms::StorageObjectPtr> loaded;
  for (const auto& region : loadedRegions()) loaded.push_back(region);
  for (const auto& object : subtractStorageObjects(checked, loaded)) {
    // Signals are not blocked here. An echo does no harm, because onRegionCheckStateChanged finds
    // no model for the region and then only refreshes the buttons.
    ui_->regionTreeWidget->uncheckRegion(std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object));
  }
  updateRegionInfo();
}

void RegionControl::onRegionModelListEndBulkChange() {
  updateRegionInfo();
  // The list is the authority at this point: the check marks are set to match it, and blocking
  // keeps them from being reported back as edits to the list.
  const QSignalBlocker blocker(ui_->regionTreeWidget);
  ui_->regionTreeWidget->setChecked(loadedRegions());
}

void RegionControl::onTreeViewBeginBulkChange() {
  // Opens a level on the list for the tree's own bulk change, so that many check marks reach
  // observers as one change. onTreeViewEndBulkChange must close it again, or the slots for single
  // models would stay silent.
  if (regionModels != nullptr) regionModels->beginBulkChange();
}

void RegionControl::onTreeViewEndBulkChange() {
  if (regionModels != nullptr) regionModels->endBulkChange();
}

void RegionControl::onPreviewRegionModelAdded(int idx) {
  TemporaryRegionModel* model = previewRegionModels->at(idx);
  connect(model, &TemporaryRegionModel::regionChanged, this, &RegionControl::onPreviewRegionModelRegionChanged);
  connect(model, &QObject::destroyed, this, &RegionControl::onPreviewRegionModelDestroyed);
}

// A changed region calls for the same full comparison as a destroyed model.
void RegionControl::onPreviewRegionModelRegionChanged() { onPreviewRegionModelDestroyed(); }

void RegionControl::onPreviewRegionModelDestroyed() {
  if (previewRegionModels == nullptr || previewRegionModels->isInBulkChange()) return;
  std::vector<tavri::ms::AbstractRegionPtr> wanted;
  for (std::size_t i = 0; i < previewRegionModels->size(); ++i) {
    wanted.push_back(previewRegionModels->at(static_cast<int>(i))->getRegion());
  }
  // Ends the round when the tree already shows this selection, as it does after the user's own
  // click. The comparison respects order: A, B against B, A counts as different and selects again.
  if (ui_->regionTreeWidget->getSelectedRegions() == wanted) return;
  {
    // An unblocked selection would call onSelectedRegionsChanged, which would clear and rebuild
    // the very list being copied from.
    const QSignalBlocker blocker(ui_->regionTreeWidget);
    ui_->regionTreeWidget->setSelected(wanted);
  }
  enableSaveAndColor();
}

void RegionControl::onSelectedRegionsChanged(std::vector<tavri::ms::AbstractRegionPtr> regions) {
  if (previewRegionModels != nullptr) {
    // Inside the bulk change the preview slots return early. Otherwise the emptied or half-filled
    // list would be written back to the tree as its selection.
    previewRegionModels->beginBulkChange();
    previewRegionModels->clear();
    for (const auto& region : regions) previewRegionModels->add()->setRegion(region);
    previewRegionModels->endBulkChange();
  }
  // Must come before enableSaveAndColor, which reads the flag.
  updatePreviewAttributeFlag();
  enableSaveAndColor();
}

void RegionControl::onModelStorageChanged(const tavri::ms::IStorage* storage) {
  ui_->tagButton->setEnabled(storage != nullptr);
  ui_->attributeSettings->setEnabled(storage != nullptr);
  // The argument tells only whether there is a project; the root itself comes from the
  // application's storage. Without either of them the tree gets a null root and so is emptied.
  ui_->regionTreeWidget->setRootRegion(storage != nullptr && app_ != nullptr && app_->getStorage()
                                          ? app_->getStorage()->getRootRegion()
                                          : nullptr);
}

void RegionControl::storageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut) {
  // A global update passes whatever its type, since it stands for the whole project.
  if (ut != TavriLabModel::GLOBAL && !regionControlIsRegionType(type)) return;
  enableSaveAndColor();
  updateRegionInfo();
  const std::shared_ptr<tavri::ms::IStorage> storage = app_ != nullptr ? app_->getStorage() : nullptr;
  if (ut == TavriLabModel::REMOVED || ut == TavriLabModel::GLOBAL) {
    // The removal of an attribute by itself does not rebuild the region tree; the other cases here
    // do.
    if (type != "AttributeRegion") ui_->regionTreeWidget->updateTree();
  } else if (ut == TavriLabModel::CHANGED) {
    if (type == "AttributeValueRegion" && storage) {
      const auto value = std::dynamic_pointer_cast<tavri::ms::AttributeValueRegion>(storage->getObject(id));
      if (!value) return;
      // A changed attribute value touches two places: the subtree under the value, and the
      // attribute shown on the row of each region that has the value.
      ui_->regionTreeWidget->updateSubTree(value);
      for (const auto& region : value->getRegions()) {
        ui_->regionTreeWidget->updateAttribute(region, value->getAttributeRegion(), true);
      }
    } else {
      ui_->regionTreeWidget->updateItem(id);
    }
  } else if (ut == TavriLabModel::ADDED && type != "AttributeRegion" && storage) {
    // The parent's subtree is refreshed, since that is where the new region has to appear. A
    // region without a parent has no such place and is passed over.
    const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(storage->getObject(id));
    if (region && region->getParent()) ui_->regionTreeWidget->updateSubTree(region->getParent());
  }
}

void RegionControl::storageLinked(std::string id, std::string /*type*/, std::string parentId,
                                  std::string /*parentType*/, TavriLabModel::StorageLinkType /*lt*/) {
  if (app_ == nullptr || !app_->getStorage()) return;
  const auto parent = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(app_->getStorage()->getObject(parentId));
  if (!parent) return;
  // The parent comes first, so that a row newly placed under it can be there when the item is
  // updated by id. Links whose parent is not a region were dropped above.
  ui_->regionTreeWidget->updateSubTree(parent);
  ui_->regionTreeWidget->updateItem(id);
}

void RegionControl::showRegionTreeHeaderContextMenu(QPoint pos) {
  // The menu is built anew for each request, so that it lists the project's present attributes;
  // deleting the null pointer of a first call is harmless.
  delete headerMenu;
  headerMenu = new QMenu(this);
  headerMenu->setObjectName("HeaderContextMenu");
  if (app_ != nullptr && app_->getStorage()) {
    ViewAttributeSync& sync = app_->getViewAttributeSync();
    for (const auto& attribute : app_->getStorage()->getAttributeRegions()) {
      const int index = sync.indexOfAttribute(*attribute);
      // An attribute the synchroniser does not know has no column to show or hide.
      if (index < 0) {
        regionControlLog.warning() << "The attribute " << attribute->getName().toString()
                                   << " has no column in the region trees";
        continue;
      }
      int position = 0;
      // Searches for the visual position that shows this logical index, because the column's state
      // is read by position. If positions 0, 1 and 2 show the logical indices 2, 0 and 1, index 0
      // is found at position 1.
      while (position < static_cast<int>(sync.attributeCount()) && sync.logicalIndexAtVisual(position) != index) {
        ++position;
      }
      auto* action = new QAction(QString::fromStdString(attribute->getName().toString()), this);
      action->setCheckable(true);
      action->setChecked(sync.attributeAtVisual(position).isColumnShown());
      // The toggle takes the logical index, not the position found above.
      connect(action, &QAction::triggered, this, [&sync, index] { sync.toggleShowColumn(index); });
      headerMenu->addAction(action);
    }
  }
  headerMenu->popup(pos);
}

void RegionControl::on_saveButton_clicked() {
  // A region selected together with one of its own subregions cannot be moved, so the entry is
  // greyed out; onMoveToNewRegion checks the same again before it acts.
  moveAction->setEnabled(!ui_->regionTreeWidget->hasNestedSelection());
  saveMenu->popup(mapToGlobal(ui_->saveButton->pos()));
}

void RegionControl::onCreateNewRegion() {
  if (app_ == nullptr || !app_->getStorage() || regionModels == nullptr) return;
  const std::vector<tavri::ms::AbstractRegionPtr> selected = ui_->regionTreeWidget->getSelectedRegions();
  const std::vector<tavri::ms::RegionPtr> regions = toRegions(selected);
  // toRegions keeps only what can be used as a Region. A size that differs from the selection
  // means that something else was selected too, and then nothing is created rather than a region
  // from part of the selection.
  if (regions.empty() || regions.size() != selected.size()) return;
  tavri::ms::SpotList spots;
  for (const auto& region : regions) spots.add(region->getSpots().toVector());
  SaveStorageObjectDialog dialog(app_->getStorage()->getRootRegion(), this);
  dialog.setWindowTitle("Create new region");
  dialog.setInfoText("Enter a name for the new Region");
  dialog.setNamePlaceholderText("Enter a name");
  dialog.setRequiredSpots(spots.toVector());
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  const auto parent = std::dynamic_pointer_cast<tavri::ms::Region>(dialog.getSelectedRegion());
  if (!parent) return;
  // Creating, naming and filling the region can throw. A failure after creation leaves the region
  // in the project, but it is then not added to the visible ones.
  try {
    const tavri::ms::RegionPtr created = parent->createSubRegionWithPolygons(
        tavri::ms::ObjectName(dialog.getName().toStdString()).toString(), spots,
        tavri::ms::unitePolygonsOfRegions(selected));
    // QColor::name() gives "#rrggbb", so any transparency chosen is not stored.
    created->setColor(dialog.getColor().name().toStdString());
    // The tags and comments typed into the dialog, as every other save keeps them.
    dialog.saveMetaInformation(created);
    assignCommonAttributes(regions, created);
    regionModels->add()->setRegion(created);
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Warning, "Error", QString::fromStdString(e.what()));
  }
}

// Gives the new region each attribute value on which all sources agree. If two sources both have
// value X, the region joins X; if they have X and Y, or one has none, the attribute is skipped and
// a single warning follows at the end. Empty `sources` leave the map empty, so sources.front() is
// not reached.
void RegionControl::assignCommonAttributes(const std::vector<tavri::ms::RegionPtr>& sources,
                                           const tavri::ms::RegionPtr& created) {
  // By id, each attribute once.
  std::map<std::string, tavri::ms::AttributeRegionPtr> attributes;
  for (const auto& source : sources) {
    for (const auto& attribute : tavri::ms::AttributeRegion::getAttributesOfRegion(*source, true)) {
      attributes.emplace(attribute->getId(), attribute);
    }
  }
  // Attributes the new region already has are taken out, so they are neither assigned again nor
  // counted as failures.
  for (const auto& own : tavri::ms::AttributeRegion::getAttributesOfRegion(*created, false)) {
    attributes.erase(own->getId());
  }
  bool failed = false;
  for (const auto& entry : attributes) {
    const tavri::ms::AttributeRegionPtr& attribute = entry.second;
    if (!attribute->canAddRegion(*created)) {
      failed = true;
      continue;
    }
    const auto value = attribute->getValueOfRegion(*sources.front(), true);
    const bool shared = std::all_of(sources.begin(), sources.end(), [&](const tavri::ms::RegionPtr& source) {
      return isSameStorageObjectNullSafe(attribute->getValueOfRegion(*source, true), value);
    });
    // Sources that agree on having no value also end in the warning, as there is nothing to join.
    if (shared && value) {
      value->addRegion(created);
    } else {
      failed = true;
    }
  }
  if (failed) {
    prompts().information(this, "Warning",
                             "Not all attributes could be assigned to the new region. Either the source regions "
                             "have inconsistent attribute values or the new region has parent regions defining the "
                             "attribute.",
                             QMessageBox::Ok);
  }
}

void RegionControl::onMoveToNewRegion() {
  const TaskProcessor& tasks = TaskProcessor::instance();
  // Queued tasks count as well as the running one, since they could start while regions are being
  // moved.
  if (tasks.hasCurrentTask() || tasks.getQueuedTaskCount() > 0) {
    prompts().information(this, "Warning", "Moving regions is not supported while tasks are running",
                             QMessageBox::Ok);
    return;
  }
  if (ui_->regionTreeWidget->hasNestedSelection()) {
    prompts().information(this, "Warning", "Moving regions together with their subregions is not supported",
                             QMessageBox::Ok);
    return;
  }
  if (app_ == nullptr || !app_->getStorage() || regionModels == nullptr) return;
  const std::vector<tavri::ms::AbstractRegionPtr> selected = ui_->regionTreeWidget->getSelectedRegions();
  const std::vector<tavri::ms::RegionPtr> regions = toRegions(selected);
  if (regions.empty() || regions.size() != selected.size()) return;
  // The project can change while the dialog is open; what it then refuses is reported.
  try {
    const tavri::ms::RegionPtr root = app_->getStorage()->getRootRegion();
    tavri::ms::SpotList spots;
    // Collects the spots and looks for the root in one pass, so a selection containing the root is
    // turned down before the dialog opens.
    for (const auto& region : regions) {
      spots.add(region->getSpots().toVector());
      if (region->getId() == root->getId()) {
        prompts().warning(this, "Error", "The root Region cannot be moved", QMessageBox::Ok);
        return;
      }
    }
    SaveStorageObjectDialog dialog(root, this);
    dialog.setRequiredSpots(spots.toVector());
    // The dialog's choice of parent is narrowed by a filter that knows both the regions to be
    // moved and their combined spots.
    dialog.setRegionFilter(RegionMoveFilter(selected, spots));
    if (prompts().exec(dialog) != QDialog::Accepted) return;
    const auto parent = std::dynamic_pointer_cast<tavri::ms::Region>(dialog.getSelectedRegion());
    if (!parent) return;
    // One region that would lose an attribute under the chosen parent is enough to ask. Any answer
    // but Yes, closing the box included, leaves before the project is changed.
    const bool agree = std::all_of(regions.begin(), regions.end(), [&](const tavri::ms::RegionPtr& region) {
      return tavri::ms::AttributeRegion::canMoveRegion(*region, *parent);
    });
    if (!agree) {
      const auto answer = prompts().question(this, "Question",
                                                "Not all region attributes can be preserved. Do you want to continue?",
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
      if (answer != QMessageBox::Yes) return;
    }
    // The rows lose their selection before they change parent, and the moved regions get it back
    // afterwards. If none was moved, the selection stays empty.
    ui_->regionTreeWidget->clearSelection();
    const std::vector<tavri::ms::AbstractRegionPtr> moved = moveUnderNewRegion(parent, dialog, regions);
    if (!moved.empty()) ui_->regionTreeWidget->setSelected(moved);
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Warning, "Error", QString::fromStdString(e.what()));
  }
}

// Creates the region and moves the sources into it as one bulk change. Standard exceptions are
// caught inside, so the result may be partial: if the second of three regions is refused, only the
// first is returned, and the new region stays. The caller must have checked app_, its storage and
// regionModels, which are used here without a test.
std::vector<tavri::ms::AbstractRegionPtr> RegionControl::moveUnderNewRegion(
    const tavri::ms::RegionPtr& parent, SaveStorageObjectDialog& dialog,
    const std::vector<tavri::ms::RegionPtr>& regions) {
  const std::shared_ptr<tavri::ms::IStorage> storage = app_->getStorage();
  std::vector<tavri::ms::AbstractRegionPtr> moved;
  tavri::ms::RegionPtr created;
  QString failure;
  storage->setBulkChange(true);
  regionModels->beginBulkChange();
  try {
    const std::vector<tavri::ms::AbstractRegionPtr> sources(regions.begin(), regions.end());
    tavri::ms::SpotList spots;
    for (const auto& region : regions) spots.add(region->getSpots().toVector());
    created = parent->createSubRegionWithPolygons(tavri::ms::ObjectName(dialog.getName().toStdString()).toString(),
                                                  spots, tavri::ms::unitePolygonsOfRegions(sources));
    created->setColor(dialog.getColor().name().toStdString());
    dialog.saveMetaInformation(created);
    assignCommonAttributes(regions, created);
    for (const auto& region : regions) {
      created->moveRegionHere(region);
      // Recorded only after the move succeeded, so the result holds no region that stayed behind.
      moved.push_back(region);
    }
  } catch (const std::exception& e) {
    failure = QString::fromStdString(e.what());
  }
  // The change closes however it went, so that the tree and the views catch up with the project.
  storage->setBulkChange(false);
  if (created) {
    // The model is added and taken out within the same bulk change, so the new region does not
    // remain among the visible ones.
    RegionModel* shown = regionModels->add();
    shown->setRegion(created);
    regionModels->remove(shown);
  }
  regionModels->endBulkChange();
  // Shown only after both changes are closed, so that no observer waits while the user reads the
  // message.
  if (!failure.isEmpty()) showErrorBox(this, QMessageBox::Warning, "Error", failure);
  if (created) {
    // The index is looked up after the bulk changes have ended, when the tree can know the new
    // region. This also runs after a failure, as the region may exist with only some sources
    // moved.
    ui_->regionTreeWidget->expand(
        regionTreeModelPathFromIndex(ui_->regionTreeWidget->getModel()->indexOfRegion(created)));
  }
  return moved;
}

void RegionControl::on_tagButton_clicked() {
  if (app_ == nullptr || !app_->getStorage()) return;
  const std::shared_ptr<tavri::ms::IStorage> storage = app_->getStorage();
  // Open for as long as the dialog is, so its edits form one change. Locals are destroyed in
  // reverse order: the editor goes first, then the bulk change closes, and only then is the
  // storage pointer released.
  const RegionControlBulkChange bulk(*storage);
  RegionAttributeEditor editor(storage, &app_->getViewAttributeSync(), loadedRegions(), this);
  prompts().exec(editor);
}

void RegionControl::on_attributeSettings_clicked() {
  // The edit action of the tree also leads here, so the call does not depend on the settings
  // button being enabled.
  if (app_ == nullptr) return;
  AttributeEditor editor(&app_->getViewAttributeSync(), this);
  prompts().exec(editor);
}

void RegionControl::on_colorButton_clicked() {
  const std::vector<tavri::ms::AbstractRegionPtr> selected = ui_->regionTreeWidget->getSelectedRegions();
  if (selected.empty() || app_ == nullptr || !app_->getStorage()) return;
  // The dialog starts from the first selected region's colour, but the choice is applied to all of
  // them.
  QColorDialog dialog(QColor(QString::fromStdString(selected.front()->getColor())), this);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  const std::string color = dialog.selectedColor().name().toStdString();
  try {
    // Declared in this order, the project's change closes before the list's.
    const RegionControlModelBulkChange models(regionModels);
    const RegionControlBulkChange bulk(*app_->getStorage());
    for (const auto& region : selected) {
      region->setColor(color);
      // Selected regions that are not visible have no model; for them only the stored colour
      // changes.
      if (RegionModel* model = findRegionModel(region)) model->update();
    }
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Warning, "Error", QString::fromStdString(e.what()));
  }
  // Runs after a failure too, because regions coloured before the exception keep their new colour.
  // Both bulk changes have closed by now, as their guards ended with the try block.
  ui_->regionTreeWidget->updateTree();
  // Rebuilds the preview models from the selection, since the update above reached only the models
  // of visible regions.
  onSelectedRegionsChanged(ui_->regionTreeWidget->getSelectedRegions());
}

void RegionControl::onSelectColorForItem(QModelIndex index, int clickIdentity) {
  if (!(index.flags() & Qt::ItemIsEnabled) || clickIdentity != 1) return;
  const tavri::ms::AbstractRegionPtr region = ui_->regionTreeWidget->getRegion(index);
  if (!region) return;
  // The tree may change while the dialog is open.
  const QPersistentModelIndex row(index);
  QColorDialog dialog(QColor(QString::fromStdString(region->getColor())), this);
  if (prompts().exec(dialog) == QDialog::Accepted) {
    try {
      region->setColor(dialog.selectedColor().name().toStdString());
    } catch (const std::exception& e) {
      showErrorBox(this, QMessageBox::Warning, "Error", QString::fromStdString(e.what()));
    }
  }
  // A persistent index follows its row when the tree changes and turns invalid when the row is
  // removed. The lookup by row may therefore find no model, and then nothing is updated.
  if (RegionModel* model = findRegionModelAt(row)) model->update();
}

void RegionControl::onDelegateEditActionTriggered() {
  const QModelIndex index = itemDelegate->clickedIndex();
  if (!index.isValid()) return;
  const tavri::ms::AbstractRegionPtr region = ui_->regionTreeWidget->getRegion(index);
  // A valid index without a region is taken as an attribute, and so leads to the attribute
  // settings instead of the region dialog.
  if (!region) {
    on_attributeSettings_clicked();
    return;
  }
  EditStorageObjectDialog dialog(region, this);
  dialog.focusNameEdit();
  prompts().exec(dialog);
}
