/*
 * Collects a name, comments and tags for an object that the caller creates once the dialog is
 * accepted. The storage constructor hides the region tree and colour button; the root region
 * constructor runs it first, then fills the tree and shows them. Later methods tell the two forms
 * apart by whether regions_ is null. Filters and texts are set before the dialog runs, accept
 * checks the input, and saveMetaInformation comes last, with the created object.
 */
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QModelIndex>
#include <QTreeView>

#include <exception>
#include <utility>

#include "Common/ColorIcons.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/SortedRegionTreeModel.h"
#include "Storage/StorageDictionaryAccess.h"
#include "Tagging/TagLineEdit.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpotList.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "ui_SaveStorageObjectDialog.h"

SaveStorageObjectDialog::SaveStorageObjectDialog(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SaveStorageObjectDialog>()), storage_(std::move(storage)) {
  ui_->setupUi(this);
  ui_->infoLabel->hide();
  ui_->regionsTree->hide();
  ui_->selectRegionlabel->hide();
  ui_->colorButton->hide();
  setButtonColorIcon(color_, ui_->colorButton);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  dictionary_ = loadStorageDictionary(storage_, this);
  ui_->tagEditor->setDictionary(dictionary_);
}

// The delegated constructor completes before this body, so the region widgets it hid can be shown
// again here. A null root region becomes a null storage.
SaveStorageObjectDialog::SaveStorageObjectDialog(tavri::ms::AbstractRegionPtr rootRegion, QWidget* parent)
    : SaveStorageObjectDialog(rootRegion ? rootRegion->getStorage() : nullptr, parent) {
  regions_ = new SortedRegionTreeModel(this);
  regions_->getRegionModel()->setRootRegion(rootRegion);
  ui_->regionsTree->setModel(regions_);
  ui_->regionsTree->header()->setStretchLastSection(false);
  ui_->regionsTree->header()->setMinimumSectionSize(180);
  ui_->regionsTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  ui_->regionsTree->show();
  ui_->colorButton->show();
  ui_->selectRegionlabel->show();
  // A new region gets no tags from here.
  ui_->tagEditor->hide();
}

SaveStorageObjectDialog::~SaveStorageObjectDialog() = default;

QString SaveStorageObjectDialog::getName() const { return ui_->saveNameBox->text(); }

void SaveStorageObjectDialog::setName(const QString& name) { ui_->saveNameBox->setText(name); }

void SaveStorageObjectDialog::setNamePlaceholderText(const QString& text) {
  ui_->saveNameBox->setPlaceholderText(text);
}

void SaveStorageObjectDialog::setInfoText(const QString& text) {
  ui_->infoLabel->setText(text);
  ui_->infoLabel->setVisible(!text.isEmpty());
}

void SaveStorageObjectDialog::setColor(const QColor& color) {
  color_ = color;
  setButtonColorIcon(color_, ui_->colorButton);
}

std::set<std::int32_t> SaveStorageObjectDialog::getSelectedTags() const { return ui_->tagEditor->getSelectedTags(); }

tavri::ms::AbstractRegionPtr SaveStorageObjectDialog::getSelectedRegion() const {
  return regions_ ? regions_->getRegion(ui_->regionsTree->currentIndex()) : nullptr;
}

void SaveStorageObjectDialog::setRegionFilter(const std::function<bool(const tavri::ms::StorageObjectPtr&)>& filter) {
  if (regions_) regions_->getRegionModel()->setFilter(filter, true);
}

void SaveStorageObjectDialog::setRequiredSpots(const std::vector<std::uint64_t>& spots) {
  if (spots.empty()) return;
  // True means left out, so objects that are no region go too. With required spots 3 and 7, a
  // region holding 3, 5 and 7 stays, while one holding 3 and 5 goes. The lambda owns its SpotList
  // because the filter can outlive the argument.
  setRegionFilter([required = tavri::ms::SpotList(spots)](const tavri::ms::StorageObjectPtr& object) {
    if (!object || object->getType() != "Region") return true;
    const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object);
    return !region || !region->getSpots().includesAll(required);
  });
}

void SaveStorageObjectDialog::saveMetaInformation(const tavri::ms::StorageObjectPtr& object) {
  if (!object) return;
  if (dictionary_) dictionary_->setTags(*object, getSelectedTags());
  object->setMetaValue("Comments", ui_->commentsTextEdit->toPlainText().toStdString());
}

void SaveStorageObjectDialog::warn(const QString& text) {
  prompts().critical(this, tr("Warning"), text, QMessageBox::Ok);
}

void SaveStorageObjectDialog::accept() {
  if (getName().isEmpty()) {
    warn(tr("Specify a name"));
    return;
  }
  if (!tavri::ms::ObjectName::isValid(getName().toStdString())) {
    warn(tr("Invalid name"));
    return;
  }
  // isHidden reflects the explicit hide and show in the constructors, whatever the dialog's own
  // visibility, so a region is demanded only in the region form.
  if (!ui_->regionsTree->isHidden() && !getSelectedRegion()) {
    warn(tr("Select a Region"));
    return;
  }
  try {
    // Saving comes before closing, so that a failure leaves the dialog open with the user's input
    // still in it.
    if (dictionary_) dictionary_->save();
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  QDialog::accept();
}

// Searches breadth first. If the top level holds one disabled region with two enabled ones below
// it, that level offers none, the next offers two, and nothing is selected. A region that is
// already current is kept, so showing the dialog again does not override a choice.
void SaveStorageObjectDialog::preselectOnlyParent() {
  if (!regions_ || getSelectedRegion()) return;
  // Level by level from the top: the first level that offers a region decides, and a single
  // region there is the parent the user would pick anyway.
  QModelIndexList level{QModelIndex()};
  while (!level.isEmpty()) {
    QModelIndexList below;
    QModelIndexList offered;
    for (const QModelIndex& parent : level) {
      for (int row = 0; row < regions_->rowCount(parent); ++row) {
        const QModelIndex index = regions_->index(row, 0, parent);
        // Rows that are not offered are descended into as well, since a group row or a disabled
        // region can have offered regions beneath it.
        below << index;
        if (index.flags().testFlag(Qt::ItemIsEnabled) && regions_->getRegion(index)) offered << index;
      }
    }
    if (!offered.isEmpty()) {
      if (offered.size() == 1) {
        ui_->regionsTree->setCurrentIndex(offered.front());
        ui_->regionsTree->scrollTo(offered.front());
      }
      return;
    }
    level = below;
  }
}

void SaveStorageObjectDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // This waits until the dialog is shown because setRegionFilter and setRequiredSpots, called
  // after construction, affect which regions are offered.
  preselectOnlyParent();
  adjustSize();
  // The name is what every caller needs: the user types it at once.
  ui_->saveNameBox->setFocus(Qt::OtherFocusReason);
}

void SaveStorageObjectDialog::on_colorButton_clicked() {
  QColorDialog dialog(color_, this);
  // Cancelling or an invalid colour keeps the previous color_, and the icon is set from it either
  // way.
  if (prompts().exec(dialog) == QDialog::Accepted && dialog.selectedColor().isValid()) color_ = dialog.selectedColor();
  setButtonColorIcon(color_, ui_->colorButton);
}
