#include "ReportTable/RegionReportTable/LabelsColumnsDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Common/WindowFlags.h"
#include "Storage/StorageObjectComboBox.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"

LabelsColumnsDialog::LabelsColumnsDialog(const std::shared_ptr<tavri::ms::IStorage>& storage, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui>()) {
  setObjectName("LabelsColumnsDialog");
  resize(400, 80);
  setWindowTitle(tr("Select Labels"));
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("verticalLayout");
  ui_->storageObjectComboBox = new StorageObjectComboBox(this);
  ui_->storageObjectComboBox->setObjectName("storageObjectComboBox");
  layout->addWidget(ui_->storageObjectComboBox);
  layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  ui_->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui_->buttonBox->setObjectName("buttonBox");
  layout->addWidget(ui_->buttonBox);
  connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &LabelsColumnsDialog::accept);
  connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &LabelsColumnsDialog::reject);
  setWindowFlags(withoutContextHelpButton(windowFlags()));

  connect(ui_->storageObjectComboBox, &StorageObjectComboBox::currentObjectChanged, this,
          &LabelsColumnsDialog::onCurrentObjectChanged);
  tavri::ms::StorageObjectPtrList labels;
  if (storage) {
    for (auto& entry : storage->getLabels()) labels.push_back(std::move(entry));
  }
  ui_->storageObjectComboBox->setObjects(labels, nullptr);
  ui_->storageObjectComboBox->setCurrentObject(ui_->storageObjectComboBox->getCurrentObject());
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
