/*
 * Shows a region's name in a line edit and writes the edited text back to the shared region when
 * the dialog is accepted.
 */
#include "Importer/RegionPropertiesDialog.h"

#include <QLineEdit>

#include <utility>

#include "Common/WindowFlags.h"
#include "ui_RegionPropertiesDialog.h"

RegionPropertiesDialog::RegionPropertiesDialog(std::shared_ptr<tavri::ms::importer::Region> region, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::RegionPropertiesDialog>()), region_(std::move(region)) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  ui_->nameLineEdit->setText(QString::fromStdString(region_->getName()));
}

RegionPropertiesDialog::~RegionPropertiesDialog() = default;

void RegionPropertiesDialog::accept() {
  // Stored before the base closes the dialog, so whoever reacts to the acceptance reads the new
  // name.
  region_->setName(ui_->nameLineEdit->text().toStdString());
  QDialog::accept();
}
