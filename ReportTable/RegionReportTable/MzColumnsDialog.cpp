/*
 * Lists the given intervals as checkable items, offers the normalizations of a storage, and
 * reports what was picked. The constructor fills both lists and leaves OK disabled; from then on
 * the click and check box slots all lead to updateOkButton, which recomputes the state from the
 * widgets. No selection is stored in members, so the getters read the widgets at the time of the
 * call.
 */
#include "ReportTable/RegionReportTable/MzColumnsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <utility>

#include "Common/MzIntervalDisplay.h"
#include "Common/WindowFlags.h"
#include "Storage/StorageObjectComboBox.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpectraGroup.h"
#include "ui_MzColumnsDialog.h"

MzColumnsDialog::MzColumnsDialog(std::vector<tavri::ms::MzRange::Range> intervals,
                                 const std::shared_ptr<tavri::ms::IStorage>& storage,
                                 const tavri::ms::Quantity& intervalWidth, int displayPrecision, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::MzColumnsDialog>()), intervals_(std::move(intervals)) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  if (storage) spectraGroup_ = storage->getSpectraGroups();
  // The leading null is a real entry, shown as No Normalization by the name set below.
  tavri::ms::StorageObjectPtrList normalizations{nullptr};
  // The spectra group's own storage comes first; the given one serves when there is no group.
  const auto groupStorage = spectraGroup_ ? spectraGroup_->getStorage() : storage;
  if (groupStorage) {
    for (auto& entry : groupStorage->getNormalizations()) normalizations.push_back(std::move(entry));
  }
  ui_->normalizationComboBox->setNullptrName(tr("No Normalization"));
  ui_->normalizationComboBox->setObjects(normalizations, nullptr);
  ui_->normalizationComboBox->setCurrentObject(nullptr);
  for (std::size_t i = 0; i < intervals_.size(); ++i) {
    const MzIntervalDisplay display(intervals_[i], intervalWidth.getUnit(), displayPrecision);
    // Passing the list as parent also adds the item to it and makes the list its owner.
    auto* item = new QListWidgetItem(display.toString(), ui_->rangeListWidget);
    // The position in intervals_, which getCheckedIndexes hands back.
    item->setData(Qt::UserRole, static_cast<int>(i));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item shows a check box only once it has a check state, so the flag alone is not enough.
    item->setCheckState(Qt::Unchecked);
  }
  ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

MzColumnsDialog::~MzColumnsDialog() = default;

void MzColumnsDialog::updateOkButton() {
  bool anyImage = false;
  for (int row = 0; row < ui_->rangeListWidget->count() && !anyImage; ++row) {
    anyImage = ui_->rangeListWidget->item(row)->checkState() == Qt::Checked;
  }
  const bool anyIntensity = ui_->meanCheckBox->isChecked() || ui_->skylineCheckBox->isChecked();
  // Both halves are needed: an interval, and mean or maximum intensity.
  ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(anyImage && anyIntensity);
}

// Connected by name through setupUi, so renaming a slot or its widget breaks the link without a
// compile error.
void MzColumnsDialog::on_rangeListWidget_itemClicked(QListWidgetItem*) { updateOkButton(); }
void MzColumnsDialog::on_meanCheckBox_stateChanged(int) { updateOkButton(); }
void MzColumnsDialog::on_skylineCheckBox_stateChanged(int) { updateOkButton(); }

std::vector<int> MzColumnsDialog::getCheckedIndexes() const {
  std::vector<int> indexes;
  for (int row = 0; row < ui_->rangeListWidget->count(); ++row) {
    const auto* item = ui_->rangeListWidget->item(row);
    if (item->checkState() == Qt::Checked) indexes.push_back(item->data(Qt::UserRole).toInt());
  }
  return indexes;
}

std::shared_ptr<tavri::ms::Normalization> MzColumnsDialog::getNormalization() const {
  return std::dynamic_pointer_cast<tavri::ms::Normalization>(ui_->normalizationComboBox->getCurrentObject());
}

QCheckBox* MzColumnsDialog::getMeanCheckBox() const { return ui_->meanCheckBox; }
QCheckBox* MzColumnsDialog::getSkylineCheckBox() const { return ui_->skylineCheckBox; }
QListWidget* MzColumnsDialog::getRangeList() const { return ui_->rangeListWidget; }
QDialogButtonBox* MzColumnsDialog::getButtonBox() const { return ui_->buttonBox; }
StorageObjectComboBox* MzColumnsDialog::getNormalizationBox() const { return ui_->normalizationComboBox; }
