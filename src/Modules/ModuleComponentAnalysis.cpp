/*
 * Sets up a factorisation of region spectra into components and turns the dialog's state into a
 * ComponentAnalysisTask. The method box drives the scaling box and the spectrum buttons drive the
 * denoising box, so that settings which do not apply are put back to a neutral value before they
 * are read. validate compares the number of components with the spectra and intervals available,
 * collectInputs copies the choices, and createTask resolves them in the task's snapshot, writes
 * the record and fills the task. A table indexed by the method box's row links each entry to its
 * algorithm and initialization.
 */
#include "src/Modules/ModuleComponentAnalysis.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ComponentAnalysisTask.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "src/Modules/normalizedIntervalsOf.h"
#include "src/Modules/normalizedIntervalsOf.h"
#include "src/Modules/normalizedIntervalsOf.h"
#include "src/Modules/countInputSpectra.h"
#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/pipeline/ComponentAnalysis.h"
#include "ui_ModuleComponentAnalysis.h"

namespace {

using CaAlgorithm = ComponentAnalysisTask::Algorithm;
using CaScaling = ComponentAnalysisTask::Scaling;
using CaSpectrumMode = ComponentAnalysisTask::SpectrumMode;
using CaInitialization = tavri::math::componentanalysis::InitializationMode;

// The method box's rows: the item data each carries, and what it asks of the pipeline.
struct ComponentAnalysisMethod {
  // This is not the row number: row 1 carries 2, and PCA stands in row 2 and carries 1. Compare
  // methods by this value, and use the row only to index the table.
  int itemData;
  CaAlgorithm algorithm;
  CaInitialization initialization;
};

// The order must match the entries of the method box, and the box must not have more rows than the
// table, because the constructor and collectInputs index it directly by row.
constexpr ComponentAnalysisMethod kComponentAnalysisMethods[] = {
    {0, CaAlgorithm::PLSA, tavri::math::componentanalysis::RANDOM_INITIALIZATION},
    {2, CaAlgorithm::PLSA, tavri::math::componentanalysis::SVD_INITIALIZATION},
    {1, CaAlgorithm::PCA, tavri::math::componentanalysis::RANDOM_INITIALIZATION},
    {3, CaAlgorithm::AIC_PLSA, tavri::math::componentanalysis::RANDOM_INITIALIZATION},
    {4, CaAlgorithm::NMF_KL, tavri::math::componentanalysis::RANDOM_INITIALIZATION},
    {5, CaAlgorithm::NMF_KL, tavri::math::componentanalysis::SVD_INITIALIZATION},
};

// Must stay equal to the itemData of the PCA entry above; both the scaling box and the "Scaling"
// key of the record depend on it.
constexpr int kComponentAnalysisPcaItem = 1;

// What the dialog held at OK.
class ComponentAnalysisInputs : public ModuleInputs {
public:
  std::vector<ChosenObject> regions;
  ChosenObject mzRange;
  tavri::ms::Quantity intervalWidth;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  CaSpectrumMode spectrumMode = CaSpectrumMode::INDIVIDUAL;
  int denoising = 0;
  std::string denoisingText;
  // The first table entry stands in when the method box has no current row.
  ComponentAnalysisMethod method = kComponentAnalysisMethods[0];
  std::string methodText;
  int scaling = 0;
  std::string scalingText;
  int components = 5;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override;
};

const char* componentAnalysisSpectrumModeText(CaSpectrumMode mode) {
  switch (mode) {
    case CaSpectrumMode::MEAN: return "Mean";
    case CaSpectrumMode::SKYLINE: return "Skyline";
    default: return "Individual";
  }
}

ModuleTask* ComponentAnalysisInputs::createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
  auto task = std::make_unique<ComponentAnalysisTask>(storage);
  const auto& snapshot = task->getSnapshot();
  task->regions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot);
  const auto range = mzRange.findIn<tavri::ms::MzRange>(snapshot);

  tavri::ms::MetaInformation record;
  // The groups nest: "Parameters" and "Input Data" both lie inside "Tool", so every enterGroup
  // needs its leaveGroup, and the last one below closes "Tool".
  record.enterGroup("Tool");
  record.enterGroup("Parameters");
  record.setValue("Denoising", denoisingText);
  record.setValue("Algorithm", methodText);
  record.setValue("Number of components", std::to_string(components));
  record.setValue("Spectrum mode", componentAnalysisSpectrumModeText(spectrumMode));
  // Only PCA lets the user choose a scaling, so only its record names one. The task gets the value
  // for every method.
  if (method.itemData == kComponentAnalysisPcaItem) record.setValue("Scaling", scalingText);
  addMzRangeThreshold(record, range);
  record.leaveGroup();
  record.enterGroup("Input Data");
  record.setValue("1", mzRange.getId());
  record = ModuleBase::addRegionsToMetaInformation(record, task->regions, 2);
  record.leaveGroup();
  record.leaveGroup();

  // validate counts the intervals with this same function, so the limit on components is tested
  // against intervals derived in the same way.
  task->intervals = normalizedIntervalsOf(range, intervalWidth);
  task->algorithm = method.algorithm;
  task->initialization = method.initialization;
  task->setMetaInformation(record);
  // The item data is used directly as the enum's number, and the constructor makes it equal to the
  // row. The entries of the scaling box must therefore stand in the order of the enum's values.
  task->scaling = static_cast<CaScaling>(scaling);
  task->spectrumMode = spectrumMode;
  // The same holds for the denoising box: row 0 becomes strength 0, row 1 strength 1, and so on.
  task->smoothing = static_cast<tavri::ms::pipeline::SmoothingStrength>(denoising);
  task->intervalProcessingMode = intervalProcessingMode;
  task->components = static_cast<unsigned long long>(components);
  return task.release();
}

}  // namespace

ModuleComponentAnalysis::ModuleComponentAnalysis(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModuleComponentAnalysis>()) {
  // A temporary parent for the form; its rows must have moved to the dialog by the end of the
  // constructor, or they are deleted with it.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, ui_->parameterRows);
  ui_->regionTree->setItemsRecursiveCheckable(false);
  // The denoising strengths and the scalings stand in their boxes in their own order.
  for (int row = 0; row < ui_->denoisingBox->count(); ++row) ui_->denoisingBox->setItemData(row, row);
  for (int row = 0; row < ui_->scalingBox->count(); ++row) ui_->scalingBox->setItemData(row, row);
  for (int row = 0; row < ui_->methodBox->count(); ++row) {
    ui_->methodBox->setItemData(row, kComponentAnalysisMethods[row].itemData);
  }
  // clicked is emitted when the user presses a button, not when code calls setChecked, so a change
  // made by code has to call the slot itself.
  for (QRadioButton* button : {ui_->allSpectraButton, ui_->meanSpectraButton, ui_->skylineSpectraButton}) {
    connect(button, &QRadioButton::clicked, this, &ModuleComponentAnalysis::onSpectrumModeChanged);
  }
  connect(ui_->methodBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ModuleComponentAnalysis::onAlgorithmChanged);
  // The box signals only a change of its index, so the first state of the scaling box is set by
  // hand. This has to follow the loop that gives the methods their item data.
  onAlgorithmChanged();
}

ModuleComponentAnalysis::~ModuleComponentAnalysis() = default;

void ModuleComponentAnalysis::onAlgorithmChanged() {
  const bool pca = ui_->methodBox->currentData().toInt() == kComponentAnalysisPcaItem;
  // Item data equals the row here, so PCA selects row 1 and the others row 0. Leaving PCA and
  // coming back therefore drops a scaling the user had chosen.
  ui_->scalingBox->setCurrentIndex(ui_->scalingBox->findData(pca ? 1 : 0));
  ui_->scalingBox->setEnabled(pca);
}

void ModuleComponentAnalysis::onSpectrumModeChanged() {
  if (ui_->allSpectraButton->isChecked()) {
    ui_->denoisingBox->setEnabled(true);
    return;
  }
  // Reset as well as disabled, because collectInputs reads the box whether it is enabled or not.
  // Going back to all spectra enables the box but does not bring the earlier strength back.
  ui_->denoisingBox->setCurrentIndex(ui_->denoisingBox->findData(0));
  ui_->denoisingBox->setEnabled(false);
}

void ModuleComponentAnalysis::refreshInputs() {
  refreshRangesAndRegions(*ui_->mzRangeSelector, *ui_->regionTree);
}

bool ModuleComponentAnalysis::validate(tavri::Callback& reporter) {
  const bool individual = ui_->allSpectraButton->isChecked();
  if (!validateRegionsOfSpectra(*ui_->regionTree, individual, tr("Specify at least 2 Regions"), reporter)) return false;
  const auto regions = ui_->regionTree->getCheckedRegions();
  // The cast gives null both when nothing is selected and when the object is not an m/z range.
  // validateChoice turns this away, so the range can be dereferenced below.
  const auto range = std::dynamic_pointer_cast<tavri::ms::MzRange>(ui_->mzRangeSelector->getCurrentObject());
  if (!validateChoice(ui_->mzRangeSelector, range != nullptr, reporter)) return false;
  // A range deleted meanwhile is refused by name when the task is built.
  if (!range->exists()) return true;
  if (range->getIntervals().empty()) {
    reporter.error(tr("Specified m/z intervals are empty").toStdString());
    return false;
  }

  // The factorisations cannot give more components than they have spectra or intervals: the
  // PCA would store fewer than the record names.
  const auto components = static_cast<std::size_t>(ui_->componentsBox->value());
  // Equal numbers pass: 5 spectra allow 5 components but not 6. The flag individual must match the
  // chosen spectrum mode, as it decides what counts as an input spectrum.
  if (countInputSpectra(regions, individual) < components) {
    reporter.error(tr("Number of components cannot be greater than the number of input Spectra.").toStdString());
    return false;
  }
  // Counted after normalizing, not from the range's raw intervals, since the task works on the
  // normalized ones.
  if (normalizedIntervalsOf(range, getIntervalWidth()).size() < components) {
    reporter.error(tr("Number of components cannot be greater than the number of m/z intervals.").toStdString());
    return false;
  }
  return true;
}

std::unique_ptr<ModuleInputs> ModuleComponentAnalysis::collectInputs() {
  auto inputs = std::make_unique<ComponentAnalysisInputs>();
  inputs->regions = ChosenObject::of(ui_->regionTree->getCheckedRegions());
  inputs->mzRange = chosenIn(*ui_->mzRangeSelector);
  inputs->intervalWidth = getIntervalWidth();
  inputs->intervalProcessingMode = model_->getIntervalProcessingMode();
  // INDIVIDUAL is what remains when neither of the other two buttons is checked.
  inputs->spectrumMode = ui_->meanSpectraButton->isChecked()      ? CaSpectrumMode::MEAN
                         : ui_->skylineSpectraButton->isChecked() ? CaSpectrumMode::SKYLINE
                                                                  : CaSpectrumMode::INDIVIDUAL;
  inputs->denoising = ui_->denoisingBox->currentData().toInt();
  inputs->denoisingText = ui_->denoisingBox->currentText().toStdString();
  const int methodRow = ui_->methodBox->currentIndex();
  // currentIndex is -1 without a selection; the default method then stays and the table is not
  // read out of range.
  if (methodRow >= 0) inputs->method = kComponentAnalysisMethods[methodRow];
  inputs->methodText = ui_->methodBox->currentText().toStdString();
  inputs->scaling = ui_->scalingBox->currentData().toInt();
  inputs->scalingText = ui_->scalingBox->currentText().toStdString();
  inputs->components = ui_->componentsBox->value();
  return inputs;
}
