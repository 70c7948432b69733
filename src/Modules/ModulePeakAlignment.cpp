/*
 * Runs ToolPeakAlignment on the mean or skyline spectrum of a single region over the intervals of
 * an m/z range. The dialog's values travel from collectInputs into AlignmentInputs, whose
 * createTask finds the region and the range in the task's snapshot and writes the record, and then
 * into AlignmentTask, which calls the tool. The limit to one region is enforced in validate; the
 * later steps simply take the one they are given.
 */
#include "src/Modules/ModulePeakAlignment.h"

#include <QLabel>
#include <QRadioButton>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "src/Modules/normalizedIntervalsOf.h"
#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/tools/ToolPeakAlignment.h"
#include "ui_ModulePeakAlignment.h"

namespace {

// The tops of the peaks; whole peaks are a developer's choice no one is offered.
constexpr std::int32_t kPeakAlignmentPeakMaxima = 0;
// Numbered differently from the modes of ModuleInputs::spectrumModeText, where mean is 1 and
// skyline 2. That helper would call this skyline "Mean", which is why createTask words the mode
// itself.
constexpr std::int32_t kPeakAlignmentMean = 0;
constexpr std::int32_t kPeakAlignmentSkyline = 1;

// Runs the alignment tool over one region's spectrum.
class AlignmentTask : public ModuleTask {
public:
  explicit AlignmentTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  tavri::ms::MzRange::Range intervals;
  std::shared_ptr<tavri::ms::AbstractRegion> region;
  // createTask does not set this, so each run uses the peak maxima.
  std::int32_t peakMode = kPeakAlignmentPeakMaxima;
  std::int32_t spectrumMode = kPeakAlignmentMean;

  void run() override {
    tavri::ms::tools::ToolPeakAlignment tool(getStorage(), getSnapshot()->getSpectraGroups(), getNormalization(), region,
                                             intervals, getResultName(), peakMode, spectrumMode);
    tool.setMetaInformation(getMetaInformation());
    tool.run(callback);
    setResults(tool.getCreatedObjects());
  }
};

// What the dialog held at OK.
class AlignmentInputs : public ModuleInputs {
public:
  ChosenObject region;
  ChosenObject mzRange;
  tavri::ms::Quantity intervalWidth;
  std::int32_t spectrumMode = kPeakAlignmentMean;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override {
    // Made before the lookups, because they search the snapshot that the task holds.
    auto task = std::make_unique<AlignmentTask>(storage);
    const auto& snapshot = task->getSnapshot();
    task->region = region.findIn<tavri::ms::AbstractRegion>(snapshot);
    const auto range = mzRange.findIn<tavri::ms::MzRange>(snapshot);

    tavri::ms::MetaInformation record;
    record.enterGroup("Tool");
    record.enterGroup("Parameters");
    record.setValue("Spectrum mode", spectrumMode == kPeakAlignmentSkyline ? "Skyline" : "Mean");
    record.leaveGroup();
    record.enterGroup("Input Data");
    record.setValue("1", mzRange.getId());
    // The m/z range is entry "1", so the region's numbering starts at 2.
    record = ModuleBase::addRegionsToMetaInformation(record, {task->region}, 2);
    record.leaveGroup();
    record.leaveGroup();

    task->intervals = normalizedIntervalsOf(range, intervalWidth);
    task->setMetaInformation(record);
    task->spectrumMode = spectrumMode;
    return task.release();
  }
};

}  // namespace

ModulePeakAlignment::ModulePeakAlignment(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModulePeakAlignment>()) {
  // Only a temporary parent for the form: it is destroyed when the constructor ends, so the
  // widgets used later must have moved into the dialog's rows before that.
  QWidget rows;
  ui_->setupUi(&rows);
  // The range comes first, above the normalisation.
  addDataRow(ui_->mzRangeLabel->text(), ui_->mzRangeSelector, 0);
  addRowsFrom(ui_->dataRows, nullptr);
  // validate accepts one region only, so checking is not made recursive.
  ui_->regionTree->setItemsRecursiveCheckable(false);
}

ModulePeakAlignment::~ModulePeakAlignment() = default;

void ModulePeakAlignment::refreshInputs() {
  refreshRegionTree(*ui_->regionTree);
  ui_->mzRangeSelector->showRangesOf(*model_);
}

bool ModulePeakAlignment::validate(tavri::Callback& reporter) {
  if (!validateCheckedRegions(*ui_->regionTree, reporter)) return false;
  // Refused here because collectInputs keeps just the first checked region and would silently drop
  // the others.
  if (ui_->regionTree->getCheckedRegions().size() > 1) {
    reporter.error(tr("Specify a single Region").toStdString());
    return false;
  }
  // Null when nothing is chosen or the object is not an m/z range; the check below must come
  // before range is dereferenced.
  const auto range = std::dynamic_pointer_cast<tavri::ms::MzRange>(ui_->mzRangeSelector->getCurrentObject());
  if (!validateChoice(ui_->mzRangeSelector, range != nullptr, reporter)) return false;
  // A range deleted meanwhile is refused by name when the task is built.
  if (range->exists() && range->getIntervals().empty()) {
    reporter.error(tr("Specified m/z intervals are empty").toStdString());
    return false;
  }
  return true;
}

std::unique_ptr<ModuleInputs> ModulePeakAlignment::collectInputs() {
  auto inputs = std::make_unique<AlignmentInputs>();
  const auto regions = ui_->regionTree->getCheckedRegions();
  // Guards front(), which must not be called on an empty list; region then keeps its default
  // value.
  if (!regions.empty()) inputs->region = ChosenObject(regions.front());
  inputs->mzRange = chosenIn(*ui_->mzRangeSelector);
  inputs->intervalWidth = getIntervalWidth();
  inputs->spectrumMode = ui_->skylineSpectrumButton->isChecked() ? kPeakAlignmentSkyline : kPeakAlignmentMean;
  return inputs;
}
