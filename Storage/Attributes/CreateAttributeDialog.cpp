/*
 * Collects the properties of a new attribute while the user edits the form. Slots copy the type,
 * name and colour into members, whereas the two check boxes are read directly when asked. The
 * create button is enabled only while the name holds more than white space.
 */
#include "Storage/Attributes/CreateAttributeDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "Common/ColorIcons.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "tavri/ms/AttributeRegionValueType.h"
#include "ui_CreateAttributeDialog.h"

CreateAttributeDialog::CreateAttributeDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CreateAttributeDialog>()) {
  // setupUi() connects the on_... slots by widget name, so filling the type box below already
  // calls its slot.
  ui_->setupUi(this);
  ui_->createButton->setEnabled(false);
  for (const auto type : tavri::ms::getAllAttributeValueTypes()) {
    ui_->typeComboBox->addItem(QString::fromStdString(tavri::ms::attributeValueTypeToString(type)),
                              static_cast<int>(type));
  }
  ui_->typeComboBox->setCurrentIndex(ui_->typeComboBox->findData(type_));
  setButtonColorIcon(color_, ui_->colorButton);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
CreateAttributeDialog::~CreateAttributeDialog() = default;

bool CreateAttributeDialog::isShowColumnChecked() const { return ui_->columnCheckbox->isChecked(); }

bool CreateAttributeDialog::isUseAsRegionChecked() const { return ui_->regionCheckBox->isChecked(); }

void CreateAttributeDialog::on_typeComboBox_currentIndexChanged(int index) {
  // With no current item the index is -1, and the type becomes 0.
  type_ = ui_->typeComboBox->itemData(index, Qt::UserRole).toInt();
}

void CreateAttributeDialog::on_createButton_clicked() { accept(); }

void CreateAttributeDialog::on_nameLineEdit_textChanged(const QString& name) {
  // Trimming serves the test only; spaces around the name are kept.
  name_ = name.toStdString();
  ui_->createButton->setEnabled(!name.trimmed().isEmpty());
}

void CreateAttributeDialog::on_colorButton_clicked() {
  QColorDialog dialog(color_, this);
  // Cancelling keeps the former colour.
  if (prompts().exec(dialog) == QDialog::Accepted && dialog.selectedColor().isValid()) color_ = dialog.selectedColor();
  setButtonColorIcon(color_, ui_->colorButton);
}

void CreateAttributeDialog::on_cancelButton_clicked() { reject(); }
