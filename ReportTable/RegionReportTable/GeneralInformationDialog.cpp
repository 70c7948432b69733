/*
 * Sets up a form with four check boxes and hands them out, leaving it to the caller to preset and
 * read the choices.
 */
#include "ReportTable/RegionReportTable/GeneralInformationDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>

#include "Common/WindowFlags.h"
#include "ui_GeneralInformationDialog.h"

GeneralInformationDialog::GeneralInformationDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::GeneralInformationDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

// Defined here, where the generated form class is complete, as unique_ptr needs it for deletion.
GeneralInformationDialog::~GeneralInformationDialog() = default;

QCheckBox* GeneralInformationDialog::getSpectraCheckBox() const { return ui_->nSpectraCheckBox; }
QCheckBox* GeneralInformationDialog::getAreaCheckBox() const { return ui_->areaCheckBox; }
QCheckBox* GeneralInformationDialog::getRasterCheckBox() const { return ui_->rasterCheckBox; }
QCheckBox* GeneralInformationDialog::getParentCheckBox() const { return ui_->parentRegionBox; }
