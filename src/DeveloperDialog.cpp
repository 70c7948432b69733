#include "src/DeveloperDialog.h"

#include "Common/platform/OxraReader.h"
#include "ui_DeveloperDialog.h"

DeveloperDialog::DeveloperDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::DeveloperDialog>()) {
  ui_->setupUi(this);
}

DeveloperDialog::~DeveloperDialog() = default;

void DeveloperDialog::on_buttonBox_accepted() {
  accept();
}

void DeveloperDialog::on_buttonBox_rejected() {
  reject();
}

void DeveloperDialog::on_spawnOxraButton_clicked() {
  // Only exercises loading and releasing the reader library; the failed open is expected.
  OxraReader reader;
  reader.open(std::string());
}
