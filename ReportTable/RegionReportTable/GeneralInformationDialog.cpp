#include "ReportTable/RegionReportTable/GeneralInformationDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Common/WindowFlags.h"
#include "ReportTable/addCheckBox.h"

GeneralInformationDialog::GeneralInformationDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui>()) {
  setObjectName("GeneralInformationDialog");
  resize(400, 139);
  setWindowTitle(tr("Select information"));
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("verticalLayout");
  ui_->nSpectraCheckBox = addCheckBox(this, layout, "nSpectraCheckBox", tr("Show number of spectra"), true);
  ui_->areaCheckBox = addCheckBox(this, layout, "areaCheckBox", tr("Show area of region"), false);
  ui_->rasterCheckBox = addCheckBox(this, layout, "rasterCheckBox", tr("Show raster sizes of region"), false);
  ui_->parentRegionBox = addCheckBox(this, layout, "parentRegionBox", tr("Parent regions"), false);
  layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  ui_->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui_->buttonBox->setObjectName("buttonBox");
  layout->addWidget(ui_->buttonBox);
  connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &GeneralInformationDialog::accept);
  connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &GeneralInformationDialog::reject);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

GeneralInformationDialog::~GeneralInformationDialog() = default;

QCheckBox* GeneralInformationDialog::getSpectraCheckBox() const { return ui_->nSpectraCheckBox; }
QCheckBox* GeneralInformationDialog::getAreaCheckBox() const { return ui_->areaCheckBox; }
QCheckBox* GeneralInformationDialog::getRasterCheckBox() const { return ui_->rasterCheckBox; }
QCheckBox* GeneralInformationDialog::getParentCheckBox() const { return ui_->parentRegionBox; }
