/*
 * Offers a region tree, a normalization box and five quantity boxes, and turns the checked regions
 * into a map of mean spectra. The chosen normalization drives everything: changing it installs a
 * new filter on the tree, and it decides which spectrum is looked up for each checked region. The
 * result is not stored but worked out from the widgets on each call, so accept and the caller read
 * the same state.
 */
#include "ReportTable/MzReportTable/SelectMeanSpectrumDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QMessageBox>
#include <utility>

#include "Common/ModelItemDataFilter.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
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
#include "ui_SelectMeanSpectrumDialog.h"

SelectMeanSpectrumDialog::SelectMeanSpectrumDialog(std::shared_ptr<tavri::ms::IStorage> storage,
                                                   const tavri::ms::AbstractRegionPtrList& regions,
                                                   std::shared_ptr<tavri::ms::Normalization> normalization,
                                                   ViewAttributeSync* viewAttributeSync, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SelectMeanSpectrumDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  // Without a storage the tree gets no root region and the normalization box offers just its null
  // entry.
  if (storage) {
    ui_->regionBox->setRootRegion(storage->getRootRegion());
  }
  ui_->regionBox->setRegionsCheckable(true);
  if (viewAttributeSync) viewAttributeSync->addView(ui_->regionBox->getTreeView(), 2, 2);
  ui_->normalizationBox->setNullptrName(tr("No Normalization"));
  // The leading null is a real choice, the one labelled "No Normalization", and it comes before
  // the stored normalizations.
  tavri::ms::StorageObjectPtrList normalizations{nullptr};
  if (storage) {
    for (auto& entry : storage->getNormalizations()) normalizations.push_back(std::move(entry));
  }
  ui_->normalizationBox->setObjects(normalizations, normalization);
  ui_->normalizationBox->setCurrentObject(normalization);
  connect(ui_->normalizationBox, &StorageObjectComboBox::currentObjectChanged, this,
          &SelectMeanSpectrumDialog::onNormalizationBoxChanged);
  // The signal is connected only after the current object has been set, so the first filter has to
  // be installed by hand.
  onNormalizationBoxChanged();
  QFont bold;
  // 75 is QFont::Bold on the weight scale that runs from 0 to 99.
  bold.setWeight(75);
  for (const auto& region : regions) {
    if (!region) continue;
    ModelItemDataFilter filter(nullptr, false);
    filter.setModel(ui_->regionBox->getModel());
    // Tree items are matched by region id under Qt::UserRole + 1, and the match is given the bold
    // font.
    filter.setFilter(Qt::UserRole + 1, QString::fromStdString(region->getId()), Qt::FontRole, bold, 0);
  }
}

SelectMeanSpectrumDialog::~SelectMeanSpectrumDialog() = default;

// Sets all five boxes, so the result does not depend on their earlier state; the user can still
// change them afterwards.
void SelectMeanSpectrumDialog::setSkylinePreset() {
  setWindowTitle(tr("Select Skyline Intensities"));
  ui_->mzcheckBox->setChecked(true);
  ui_->skylineCheckBox->setChecked(true);
  ui_->varianceCheckBox->setChecked(false);
  ui_->intensityCheckBox->setChecked(false);
  ui_->aucCheckBox->setChecked(false);
}

// Null stands for "No Normalization" and is passed on as a valid argument when spectra are looked
// up.
std::shared_ptr<tavri::ms::Normalization> SelectMeanSpectrumDialog::getNormalization() const {
  return std::dynamic_pointer_cast<tavri::ms::Normalization>(ui_->normalizationBox->getCurrentObject());
}

void SelectMeanSpectrumDialog::onNormalizationBoxChanged() {
  const auto normalization = getNormalization();
  // The predicate is true for nodes that are not a Region and for regions lacking a mean spectrum
  // under this normalization. It holds its own copy of the pointer and does not read the box
  // again, which is why each change needs a new filter.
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
    // emplace keeps the first region if two share a spectrum id. The map is ordered by that id,
    // not by position in the tree.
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
  // Tests the spectra found rather than the checked regions, because a region may be checked and
  // still have no spectrum for the current normalization.
  if (getSelectedMeanSpectra().empty()) {
    prompts().information(this, tr("Information"), tr("Select at least one mean spectrum"), QMessageBox::Ok);
    return;
  }
  QDialog::accept();
}
