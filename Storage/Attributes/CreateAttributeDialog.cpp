#include "Storage/Attributes/CreateAttributeDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Common/ColorIcons.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "tavri/ms/AttributeRegionValueType.h"

CreateAttributeDialog::CreateAttributeDialog(QWidget* parent) : QDialog(parent) {
  setupUi();
  ui_.createButton->setEnabled(false);
  for (const auto type : tavri::ms::getAllAttributeValueTypes()) {
    ui_.typeComboBox->addItem(QString::fromStdString(tavri::ms::attributeValueTypeToString(type)),
                              static_cast<int>(type));
  }
  ui_.typeComboBox->setCurrentIndex(ui_.typeComboBox->findData(type_));
  setButtonColorIcon(color_, ui_.colorButton);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

void CreateAttributeDialog::setupUi() {
  setObjectName("CreateAttributeDialog");
  setWindowTitle(tr("Create new attribute"));
  resize(423, 99);
  auto* verticalLayout = new QVBoxLayout(this);
  auto* horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName("horizontalLayout");
  ui_.nameLineEdit = new QLineEdit(this);
  ui_.nameLineEdit->setObjectName("nameLineEdit");
  ui_.nameLineEdit->setPlaceholderText(tr("Enter attribute name"));
  horizontalLayout->addWidget(ui_.nameLineEdit);
  ui_.typeComboBox = new QComboBox(this);
  ui_.typeComboBox->setObjectName("typeComboBox");
  horizontalLayout->addWidget(ui_.typeComboBox);
  ui_.colorButton = new QPushButton(tr("Pick a color"), this);
  ui_.colorButton->setObjectName("colorButton");
  ui_.colorButton->setFocusPolicy(Qt::NoFocus);
  horizontalLayout->addWidget(ui_.colorButton);
  verticalLayout->addLayout(horizontalLayout);

  auto* checkLayout = new QHBoxLayout();
  checkLayout->setObjectName("horizontalLayout_3");
  checkLayout->setContentsMargins(checkLayout->contentsMargins().left(), 0, checkLayout->contentsMargins().right(),
                                  checkLayout->contentsMargins().bottom());
  ui_.columnCheckbox = new QCheckBox(tr("Show column"), this);
  ui_.columnCheckbox->setObjectName("columnCheckbox");
  ui_.columnCheckbox->setChecked(true);
  checkLayout->addWidget(ui_.columnCheckbox);
  ui_.regionCheckBox = new QCheckBox(tr("Use as region"), this);
  ui_.regionCheckBox->setObjectName("regionCheckBox");
  ui_.regionCheckBox->setChecked(false);
  checkLayout->addWidget(ui_.regionCheckBox);
  verticalLayout->addLayout(checkLayout);

  auto* buttonLayout = new QHBoxLayout();
  buttonLayout->setObjectName("horizontalLayout_2");
  buttonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  ui_.createButton = new QPushButton(tr("Create"), this);
  ui_.createButton->setObjectName("createButton");
  ui_.createButton->setFocusPolicy(Qt::NoFocus);
  buttonLayout->addWidget(ui_.createButton);
  ui_.cancelButton = new QPushButton(tr("Cancel"), this);
  ui_.cancelButton->setObjectName("cancelButton");
  ui_.cancelButton->setFocusPolicy(Qt::NoFocus);
  buttonLayout->addWidget(ui_.cancelButton);
  verticalLayout->addLayout(buttonLayout);
  QMetaObject::connectSlotsByName(this);
}

bool CreateAttributeDialog::isShowColumnChecked() const { return ui_.columnCheckbox->isChecked(); }

bool CreateAttributeDialog::isUseAsRegionChecked() const { return ui_.regionCheckBox->isChecked(); }

void CreateAttributeDialog::on_typeComboBox_currentIndexChanged(int index) {
  type_ = ui_.typeComboBox->itemData(index, Qt::UserRole).toInt();
}

void CreateAttributeDialog::on_createButton_clicked() { accept(); }

void CreateAttributeDialog::on_nameLineEdit_textChanged(const QString& name) {
  name_ = name.toStdString();
  ui_.createButton->setEnabled(!name.trimmed().isEmpty());
}

void CreateAttributeDialog::on_colorButton_clicked() {
  QColorDialog dialog(color_, this);
  if (prompts().exec(dialog) == QDialog::Accepted && dialog.selectedColor().isValid()) color_ = dialog.selectedColor();
  setButtonColorIcon(color_, ui_.colorButton);
}

void CreateAttributeDialog::on_cancelButton_clicked() { reject(); }
