/*
 * Fills a combo box with the labels of a storage and ties the OK button to the selection. The slot
 * onCurrentObjectChanged is the one place that sets the button; it runs on each change signal and
 * once at the end of the constructor. Without a storage the box is given an empty list.
 */
#include "ReportTable/RegionReportTable/LabelsColumnsDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include "Common/WindowFlags.h"
#include "Storage/StorageObjectComboBox.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "ui_LabelsColumnsDialog.h"

LabelsColumnsDialog::LabelsColumnsDialog(const std::shared_ptr<tavri::ms::IStorage>& storage, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::LabelsColumnsDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));

  connect(ui_->storageObjectComboBox, &StorageObjectComboBox::currentObjectChanged, this,
          &LabelsColumnsDialog::onCurrentObjectChanged);
  tavri::ms::StorageObjectPtrList labels;
  if (storage) {
    for (auto& entry : storage->getLabels()) labels.push_back(std::move(entry));
  }
  ui_->storageObjectComboBox->setObjects(labels, nullptr);
  ui_->storageObjectComboBox->setCurrentObject(ui_->storageObjectComboBox->getCurrentObject());
  // Called directly so that the button is right from the start, whether or not filling the box
  // sent a signal.
  onCurrentObjectChanged(ui_->storageObjectComboBox->getCurrentObject());
}

LabelsColumnsDialog::~LabelsColumnsDialog() = default;

tavri::ms::StorageObjectPtr LabelsColumnsDialog::getCurrentObject() const {
  return ui_->storageObjectComboBox->getCurrentObject();
}

StorageObjectComboBox* LabelsColumnsDialog::getComboBox() const { return ui_->storageObjectComboBox; }

QDialogButtonBox* LabelsColumnsDialog::getButtonBox() const { return ui_->buttonBox; }

void LabelsColumnsDialog::onCurrentObjectChanged(tavri::ms::StorageObjectPtr object) {
  ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(object != nullptr);
}
