/*
 * Sets up and runs the comparison of two region classes. The user fills two fixed class tabs, and
 * changes to them adjust the upper limit of the subset size. On OK, validate requires regions in
 * both classes, collectInputs copies the widgets' values into a RocInputs, and createTask turns
 * these into a RocTask by finding regions and range in the task's snapshot and recording the
 * settings. RocTask then hands everything to ToolRoc and keeps the objects it created as results.
 */
#include "src/Modules/ModuleROC.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/ToolRoc.h"
#include "ui_ModuleROC.h"

namespace {

// The tool's spectra: each spot's, or one mean or skyline spectrum per region.
constexpr int kRocSpotSpectra = 0;
constexpr int kRocMeanSpectra = 1;
constexpr int kRocSkylineSpectra = 2;
// The processing-mode box's item data.
constexpr int kRocRandomSubset = 1;

class RocTask : public ModuleTask {
public:
  explicit RocTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  tavri::ms::tools::ToolRoc::Regions classOneRegions;
  tavri::ms::tools::ToolRoc::Regions classTwoRegions;
  std::int32_t spectrumMode = kRocSpotSpectra;
  std::uint64_t subsetSize = 100;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  std::int32_t processingMode = 0;
  tavri::ms::MzRange::Range intervals;

  void run() override {
    tavri::ms::tools::ToolRoc tool(getStorage(), getSnapshot()->getSpectraGroups(), getNormalization(),
                                   classOneRegions, classTwoRegions, getIntervalWidth(), intervalProcessingMode,
                                   getResultName(), spectrumMode, intervals);
    // processingMode is the number from the box's item data, 0 or kRocRandomSubset; the size is
    // passed in either case.
    tool.setUseRandomSubset(processingMode);
    tool.setRandomSubsetSize(subsetSize);
    tool.setMetaInformation(getMetaInformation());
    tool.run(callback);
    setResults(tool.getCreatedObjects());
  }
};

// What the dialog held at OK.
class RocInputs : public ModuleInputs {
public:
  std::vector<ChosenObject> classOne;
  std::vector<ChosenObject> classTwo;
  ChosenObject mzRange;
  tavri::ms::Quantity intervalWidth;
  int spectrumMode = kRocSpotSpectra;
  int processingMode = 0;
  std::uint64_t subsetSize = 100;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override;
};

// collectInputs keeps the subset choice even when mean or skyline spectra are selected, so the
// spectrum mode is tested as well. Spot spectra with a subset of 100 give "Random subset of 100
// spectra per class"; mean spectra with the same leftovers give the plain mode text.
std::string rocSpectrumModeText(int spectrumMode, int processingMode, std::uint64_t subsetSize) {
  if (spectrumMode == kRocSpotSpectra && processingMode == kRocRandomSubset) {
    return "Random subset of " + std::to_string(subsetSize) + " spectra per class";
  }
  return ModuleInputs::spectrumModeText(spectrumMode);
}

ModuleTask* RocInputs::createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
  auto task = std::make_unique<RocTask>(storage);
  const auto& snapshot = task->getSnapshot();
  task->classOneRegions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(classOne, snapshot);
  task->classTwoRegions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(classTwo, snapshot);
  // validate accepts an empty choice, so range can be null here; the record then gets no "mz
  // intervals" entry.
  const auto range = mzRange.findIn<tavri::ms::MzRange>(snapshot);
  task->intervals = normalizedIntervals(range, intervalWidth);

  tavri::ms::MetaInformation record;
  record.enterGroup("Tool");
  record.enterGroup("Input Data");
  record.enterGroup("Class 1");
  // Each class has its own group, so the numbering starts at 1 in both without clashing.
  record = ModuleBase::addRegionsToMetaInformation(record, task->classOneRegions, 1);
  record.leaveGroup();
  record.enterGroup("Class 2");
  record = ModuleBase::addRegionsToMetaInformation(record, task->classTwoRegions, 1);
  record.leaveGroup();
  if (range) record.setValue("mz intervals", mzRange.getId());
  record.leaveGroup();
  record.enterGroup("Parameters");
  record.setValue("Spectrum mode", rocSpectrumModeText(spectrumMode, processingMode, subsetSize));
  addMzRangeThreshold(record, range);
  record.leaveGroup();
  record.leaveGroup();
  // Both groups have been left by now, so this entry stands at the top level and not under "Tool".
  record.setValue("DataDescription", "AUC");

  task->setMetaInformation(record);
  task->spectrumMode = spectrumMode;
  task->subsetSize = subsetSize;
  task->processingMode = processingMode;
  task->intervalProcessingMode = intervalProcessingMode;
  return task.release();
}

std::uint64_t rocSpotCount(const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& regions) {
  std::uint64_t spots = 0;
  for (const auto& region : regions) {
    // A region deleted meanwhile is refused when the task is built.
    if (region && region->exists()) spots += region->getSpots().size();
  }
  return spots;
}

}  // namespace

ModuleROC::ModuleROC(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent),
      ui_(std::make_unique<Ui::ModuleROC>()),
      classes_(new ClassCreationTabWidget(model, this)) {
  // The form is built on a local widget, and its rows must be moved into the dialog before that
  // widget is destroyed together with its remaining children.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, ui_->parameterRows);
  // Below "Normalization".
  addDataRow(tr("Classes"), classes_, 1);
  classes_->setClassPropertiesVisible(false);
  classes_->setAddClassTabEnabled(false);
  // validate and collectInputs address the classes by index 0 and 1, so two tabs are fixed and
  // adding more is switched off.
  classes_->setNumberOfFixedClasses(2);
  // The handlers test this data and not the position, so the form's second entry has to be the
  // random subset.
  ui_->processingModeBox->setItemData(0, 0);
  ui_->processingModeBox->setItemData(1, kRocRandomSubset);
  connect(classes_, &ClassCreationTabWidget::classDataChanged, this, &ModuleROC::adjustMaximalNumberOfSpots);
  connect(ui_->singleSpectraRadioButton, &QRadioButton::toggled, this, &ModuleROC::onSingleSpectraRadioButtonChecked);
  connect(ui_->processingModeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ModuleROC::onProcessingModeBoxCurrentChanged);
}

ModuleROC::~ModuleROC() = default;

void ModuleROC::onProcessingModeBoxCurrentChanged(int /*index*/) {
  ui_->subsetSizeBox->setEnabled(ui_->processingModeBox->currentData().toInt() == kRocRandomSubset);
}

void ModuleROC::onSingleSpectraRadioButtonChecked(bool b) {
  ui_->processingModeBox->setEnabled(b);
  // Going back to spot spectra must not enable the size unless the subset entry is still current,
  // so both conditions are tested.
  ui_->subsetSizeBox->setEnabled(b && ui_->processingModeBox->currentData().toInt() == kRocRandomSubset);
}

// With 1200 spots in the first class and 300 in the second the maximum becomes 300, and the spin
// box lowers a larger value to it.
void ModuleROC::adjustMaximalNumberOfSpots() {
  const std::uint64_t limit =
      std::min(rocSpotCount(classes_->getClassRegions(0)), rocSpotCount(classes_->getClassRegions(1)));
  // While a class has no spots the limit is 0; the old maximum then stays, since setting 0 would
  // drag down the size already entered.
  if (limit == 0) return;
  // The cap of 1000000 also keeps the cast to int within range.
  ui_->subsetSizeBox->setMaximum(static_cast<int>(std::min<std::uint64_t>(limit, 1000000)));
}

void ModuleROC::refreshInputs() {
  if (const auto& storage = model_->getStorage()) {
    classes_->setRootRegion(storage->getRootRegion(), shownRegions());
  } else {
    classes_->setRootRegion(nullptr, {});
  }
  ui_->mzRangeSelector->showRangesOf(*model_, MzRangeSelector::Initial::Empty);
}

bool ModuleROC::validate(tavri::Callback& reporter) {
  for (int i = 0; i < 2; ++i) {
    if (classes_->getClassRegions(i).empty()) {
      reporter.error(tr("Specify Regions for Class %1").arg(i + 1).toStdString());
      return false;
    }
  }
  // No range is allowed here; an empty one is not.
  return validateMzRange(ui_->mzRangeSelector, ui_->mzRangeSelector->getCurrentObject(), false, reporter);
}

std::unique_ptr<ModuleInputs> ModuleROC::collectInputs() {
  auto inputs = std::make_unique<RocInputs>();
  inputs->classOne = classes_->getChosenClassRegions(0);
  inputs->classTwo = classes_->getChosenClassRegions(1);
  inputs->mzRange = chosenIn(*ui_->mzRangeSelector);
  inputs->intervalWidth = getIntervalWidth();
  // Spot spectra are the fallback when neither of the other two buttons is checked.
  inputs->spectrumMode = ui_->meanSpectraRadioButton->isChecked()      ? kRocMeanSpectra
                         : ui_->skylineSpectraRadioButton->isChecked() ? kRocSkylineSpectra
                                                                       : kRocSpotSpectra;
  inputs->processingMode = ui_->processingModeBox->currentData().toInt();
  inputs->subsetSize = static_cast<std::uint64_t>(ui_->subsetSizeBox->value());
  inputs->intervalProcessingMode = model_->getIntervalProcessingMode();
  return inputs;
}
