#include "ReportTable/MzReportTable/SelectMeanSpectrumDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QVBoxLayout>
#include <utility>

#include "Common/ModelItemDataFilter.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "ReportTable/addCheckBox.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"

SelectMeanSpectrumDialog::SelectMeanSpectrumDialog(std::shared_ptr<tavri::ms::IStorage> storage,
                                                   const tavri::ms::AbstractRegionPtrList& regions,
                                                   std::shared_ptr<tavri::ms::Normalization> normalization,
                                                   ViewAttributeSync* viewAttributeSync, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui>()) {
  setupUi();
  if (storage) {
    ui_->regionBox->setRootRegion(storage->getRootRegion());
  }
  ui_->regionBox->setRegionsCheckable(true);
  if (viewAttributeSync) viewAttributeSync->addView(ui_->regionBox->getTreeView(), 2, 2);
  ui_->normalizationBox->setNullptrName(tr("No Normalization"));
  tavri::ms::StorageObjectPtrList normalizations{nullptr};
  if (storage) {
    for (auto& entry : storage->getNormalizations()) normalizations.push_back(std::move(entry));
  }
  ui_->normalizationBox->setObjects(normalizations, normalization);
  ui_->normalizationBox->setCurrentObject(normalization);
  connect(ui_->normalizationBox, &StorageObjectComboBox::currentObjectChanged, this,
          &SelectMeanSpectrumDialog::onNormalizationBoxChanged);
  onNormalizationBoxChanged();
  QFont bold;
  bold.setWeight(75);
  for (const auto& region : regions) {
    if (!region) continue;
    ModelItemDataFilter filter(nullptr, false);
    filter.setModel(ui_->regionBox->getModel());
    filter.setFilter(Qt::UserRole + 1, QString::fromStdString(region->getId()), Qt::FontRole, bold, 0);
  }
}

SelectMeanSpectrumDialog::~SelectMeanSpectrumDialog() = default;

void SelectMeanSpectrumDialog::setupUi() {
  setObjectName("SelectMeanSpectrumDialog");
  resize(400, 478);
  setWindowTitle(tr("Select Mean Intensities"));
  auto* gridLayout = new QGridLayout(this);
  gridLayout->setObjectName("gridLayout");
  gridLayout->setHorizontalSpacing(0);
  ui_->normalizationBox = new StorageObjectComboBox(this);
  ui_->normalizationBox->setObjectName("normalizationBox");
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHorizontalStretch(50);
  ui_->normalizationBox->setSizePolicy(policy);
  gridLayout->addWidget(ui_->normalizationBox, 0, 0);
  ui_->regionBox = new RegionTreeWidget(this);
  ui_->regionBox->setObjectName("regionBox");
  ui_->regionBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  gridLayout->addWidget(ui_->regionBox, 1, 0, 1, 2);
  ui_->groupBox = new QGroupBox(tr("Select Columns"), this);
  ui_->groupBox->setObjectName("groupBox");
  auto* boxLayout = new QVBoxLayout(ui_->groupBox);
  boxLayout->setObjectName("verticalLayout");
  ui_->intensityCheckBox =
      addCheckBox(ui_->groupBox, boxLayout, "intensityCheckBox", tr("Maximum intensity in interval"), true);
  ui_->varianceCheckBox =
      addCheckBox(ui_->groupBox, boxLayout, "varianceCheckBox", tr("Standard deviation at maximum"), true);
  ui_->mzcheckBox = addCheckBox(ui_->groupBox, boxLayout, "mzcheckBox", tr("m/z at maximum"), true);
  ui_->skylineCheckBox =
      addCheckBox(ui_->groupBox, boxLayout, "skylineCheckBox", tr("Skyline intensity at maximum"), false);
  ui_->aucCheckBox = addCheckBox(ui_->groupBox, boxLayout, "aucCheckBox", tr("Area under curve"), false);
  gridLayout->addWidget(ui_->groupBox, 2, 0);
  ui_->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui_->buttonBox->setObjectName("buttonBox");
  gridLayout->addWidget(ui_->buttonBox, 6, 0, 1, 2);
  connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &SelectMeanSpectrumDialog::accept);
  connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &SelectMeanSpectrumDialog::reject);
  QMetaObject::connectSlotsByName(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

void SelectMeanSpectrumDialog::setSkylinePreset() {
  setWindowTitle(tr("Select Skyline Intensities"));
  ui_->mzcheckBox->setChecked(true);
  ui_->skylineCheckBox->setChecked(true);
  ui_->varianceCheckBox->setChecked(false);
  ui_->intensityCheckBox->setChecked(false);
  ui_->aucCheckBox->setChecked(false);
}

std::shared_ptr<tavri::ms::Normalization> SelectMeanSpectrumDialog::getNormalization() const {
  return std::dynamic_pointer_cast<tavri::ms::Normalization>(ui_->normalizationBox->getCurrentObject());
}

void SelectMeanSpectrumDialog::onNormalizationBoxChanged() {
  const auto normalization = getNormalization();
  ui_->regionBox->setFilter([normalization](const tavri::ms::AbstractRegionPtr& object) {
    const auto region = std::dynamic_pointer_cast<tavri::ms::Region>(object);
    return !region || !region->hasMeanSpectrum(normalization);
  });
}

std::map<std::string, tavri::ms::AbstractRegionPtr> SelectMeanSpectrumDialog::getSelectedMeanSpectra() const {
  std::map<std::string, tavri::ms::AbstractRegionPtr> spectra;
  const auto normalization = getNormalization();
  for (const auto& region : ui_->regionBox->getCheckedRegions()) {
    if (!region) continue;
    const auto spectrum = region->getMeanSpectrum(normalization);
    if (spectrum) spectra.emplace(spectrum->getId(), region);
  }
  return spectra;
}

QCheckBox* SelectMeanSpectrumDialog::getIntensityCheckBox() const { return ui_->intensityCheckBox; }
QCheckBox* SelectMeanSpectrumDialog::getVarianceCheckBox() const { return ui_->varianceCheckBox; }
QCheckBox* SelectMeanSpectrumDialog::getMzCheckBox() const { return ui_->mzcheckBox; }
QCheckBox* SelectMeanSpectrumDialog::getSkylineCheckBox() const { return ui_->skylineCheckBox; }
QCheckBox* SelectMeanSpectrumDialog::getAucCheckBox() const { return ui_->aucCheckBox; }
RegionTreeWidget* SelectMeanSpectrumDialog::getRegionBox() const { return ui_->regionBox; }
StorageObjectComboBox* SelectMeanSpectrumDialog::getNormalizationBox() const { return ui_->normalizationBox; }

void SelectMeanSpectrumDialog::accept() {
  const bool anyBox = ui_->intensityCheckBox->isChecked() || ui_->varianceCheckBox->isChecked() ||
                      ui_->mzcheckBox->isChecked() || ui_->skylineCheckBox->isChecked() ||
                      ui_->aucCheckBox->isChecked();
  if (!anyBox) {
    prompts().information(this, tr("Information"), tr("Select at least one column"), QMessageBox::Ok);
    return;
  }
  if (getSelectedMeanSpectra().empty()) {
    prompts().information(this, tr("Information"), tr("Select at least one mean spectrum"), QMessageBox::Ok);
    return;
  }
  QDialog::accept();
}
