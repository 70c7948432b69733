#include "Importer/RegionPropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <utility>

#include "Common/WindowFlags.h"

RegionPropertiesDialog::RegionPropertiesDialog(std::shared_ptr<tavri::ms::importer::Region> region, QWidget* parent)
    : QDialog(parent), region_(std::move(region)) {
  setObjectName("RegionPropertiesDialog");
  resize(400, 67);
  setWindowTitle(tr("Region Properties"));
  auto* form = new QFormLayout(this);
  form->setObjectName("formLayout");
  auto* label = new QLabel(tr("Name"), this);
  label->setObjectName("label");
  nameLineEdit_ = new QLineEdit(this);
  nameLineEdit_->setObjectName("nameLineEdit");
  form->addRow(label, nameLineEdit_);
  auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName("buttonBox");
  form->addRow(buttonBox);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  nameLineEdit_->setText(QString::fromStdString(region_->getName()));
}

void RegionPropertiesDialog::accept() {
  region_->setName(nameLineEdit_->text().toStdString());
  QDialog::accept();
}
