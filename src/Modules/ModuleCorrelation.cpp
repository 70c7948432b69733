/*
 * Correlates ion images over the spots of the checked image regions with either reference regions
 * or one reference interval. The mode decides which reference is shown, validated, recorded and
 * handed to the tool, and it passes from the dialog's mode_ through the inputs object to the task.
 * Spot lists are built as sorted unions, which the containment test needs; that test serves both
 * to offer reference regions and to validate them. Whenever the image regions change, the
 * reference regions are unchecked and filtered anew, so a refresh has to fill both trees before it
 * applies the filter.
 */
#include "src/Modules/ModuleCorrelation.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Common/CentroidAndWidthWidget.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "src/Modules/countInputSpectra.h"
#include "src/Modules/normalizedIntervalsOf.h"
#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/tools/ToolCorrelation.h"
#include "ui_ModuleCorrelation.h"

namespace {

// The dialog, the inputs and the task share these two numbers, and the region mode is where all
// three start.
constexpr std::int32_t kCorrelationWithRegion = 0;
constexpr std::int32_t kCorrelationWithImage = 1;
// Student's t distribution needs at least one degree of freedom beyond the two it spends.
constexpr std::size_t kCorrelationMinimalSpectra = 3;

// Runs the correlation tool against reference spots or a reference interval.
class CorrelationTask : public ModuleTask {
public:
  explicit CorrelationTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  std::int32_t mode = kCorrelationWithRegion;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions;
  // Just one of the two references is filled, according to mode; the other stays empty and is not
  // passed to the tool.
  tavri::ms::SpotList referenceSpots;
  tavri::ms::MzRange::Range referenceIntervals;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  tavri::ms::MzRange::Range intervals;

  void run() override {
    std::unique_ptr<tavri::ms::tools::ToolCorrelation> tool;
    const auto spectraGroup = getSnapshot()->getSpectraGroups();
    // The two calls differ only in the fifth argument, whose type, spots or intervals, selects the
    // tool's constructor.
    if (mode == kCorrelationWithRegion) {
      tool = std::make_unique<tavri::ms::tools::ToolCorrelation>(getStorage(), spectraGroup, getNormalization(), regions,
                                                                 referenceSpots, getIntervalWidth(),
                                                                 intervalProcessingMode, getResultName(), intervals);
    } else if (mode == kCorrelationWithImage) {
      tool = std::make_unique<tavri::ms::tools::ToolCorrelation>(getStorage(), spectraGroup, getNormalization(), regions,
                                                                 referenceIntervals, getIntervalWidth(),
                                                                 intervalProcessingMode, getResultName(), intervals);
    } else {
      return;
    }
    tool->setMetaInformation(getMetaInformation());
    tool->run(callback);
    // Asked for only after run, when the tool has created its objects.
    setResults(tool->getCreatedObjects());
  }
};

// The union of the regions' spots, sorted, each once; a region deleted meanwhile adds none.
tavri::ms::SpotList correlationSpotsOf(const tavri::ms::AbstractRegionPtrList& regions) {
  tavri::ms::SpotList spots;
  for (const auto& region : regions) {
    // Regions may overlap: spots 1, 2, 3 and spots 3, 4 give 1, 2, 3, 4. The null test guards the
    // call to exists.
    if (region && region->exists()) spots.add(region->getSpots().toVector());
  }
  return spots;
}

// Tells whether every entry of spots occurs in sorted. Each one is found by binary search, so the
// first list must be in ascending order, while the second may have any order. With 1, 2, 3, 5 as
// the first list, 2, 5 gives true and 2, 4 gives false. An empty second list gives true.
bool correlationContains(const std::vector<std::uint64_t>& sorted, const std::vector<std::uint64_t>& spots) {
  return std::all_of(spots.begin(), spots.end(),
                     [&](std::uint64_t spot) { return std::binary_search(sorted.begin(), sorted.end(), spot); });
}

// What the dialog held at OK.
class CorrelationInputs : public ModuleInputs {
public:
  std::int32_t mode = kCorrelationWithRegion;
  std::string modeText;
  std::vector<ChosenObject> regions;
  std::vector<ChosenObject> referenceRegions;
  tavri::ms::MzRange::Interval referenceInterval{0.0, 0.0};
  std::string referenceText;
  ChosenObject mzRange;
  tavri::ms::Quantity intervalWidth;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;

  // Resolves the chosen objects in the new task's snapshot, writes the record and fills the
  // reference that belongs to the mode. The task is released to the caller at the end.
  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override {
    auto task = std::make_unique<CorrelationTask>(storage);
    const auto& snapshot = task->getSnapshot();
    task->regions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot);
    const auto references = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(referenceRegions, snapshot);
    task->intervals = normalizedIntervalsOf(mzRange.findIn<tavri::ms::MzRange>(snapshot), intervalWidth);

    tavri::ms::MetaInformation record;
    record.enterGroup("Tool");
    record.enterGroup("Parameters");
    record.setValue("Mode", modeText);
    record.setValue("Interval processing mode",
                    intervalProcessingMode == tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM ? "Maximum" : "Mean");
    if (mode == kCorrelationWithImage) record.setValue("Correlate with Image", referenceText);
    record.leaveGroup();
    record.enterGroup("Input Data");
    // The m/z range is optional in this analysis, so the key is left out when none was chosen.
    if (!mzRange.isNull()) record.setValue("mz intervals", mzRange.getId());
    record.enterGroup("Correlate on");
    record = ModuleBase::addRegionsToMetaInformation(record, task->regions, 1);
    record.leaveGroup();
    if (mode == kCorrelationWithRegion) {
      record.enterGroup("Correlate with");
      record = ModuleBase::addRegionsToMetaInformation(record, references, 1);
      record.leaveGroup();
    }
    record.leaveGroup();
    record.leaveGroup();
    // Written after "Input Data" and "Tool" have both been closed, so it stands at the top level
    // of the record.
    record.setValue("DataDescription", "Correlation");

    if (mode == kCorrelationWithRegion) {
      // The spots are taken from the regions found in the snapshot, not from those the dialog's
      // tree holds, so that they belong to the same state of the data as the regions correlated
      // on.
      task->referenceSpots = correlationSpotsOf(tavri::ms::AbstractRegionPtrList(references.begin(), references.end()));
    } else {
      // The tool expects a list of intervals, so the single reference becomes a list of one.
      task->referenceIntervals = {referenceInterval};
    }
    task->setMetaInformation(record);
    task->mode = mode;
    task->intervalProcessingMode = intervalProcessingMode;
    return task.release();
  }
};

}  // namespace

ModuleCorrelation::ModuleCorrelation(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModuleCorrelation>()) {
  // Only a temporary parent while the form is built; addRowsFrom has to move the rows out before
  // it is destroyed.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, nullptr);
  ui_->imageRegionTree->setItemsRecursiveCheckable(false);
  ui_->referenceRegionTree->setItemsRecursiveCheckable(false);
  // The widget gets half of the model's interval width, both as its minimum and as its first
  // value: a width of 0.3 gives 0.15. refreshInputs sets both again from the width the model has
  // then.
  const tavri::ms::Quantity half = model_->getIntervalWidth() / 2;
  ui_->referenceIntervalWidget->setMinimalIntervalWidth(half);
  ui_->referenceIntervalWidget->setWidth(half);
  ui_->referenceIntervalWidget->setMzPrecision(model_->getDisplayPrecision());
  connect(ui_->imageRegionTree, &RegionTreeWidget::checkStateChanged, this,
          &ModuleCorrelation::onChangeRegionToCorrelateOn);
  connect(ui_->modeBox, &QComboBox::currentTextChanged, this, &ModuleCorrelation::onChangedMode);
  // Connected to the model directly, so a new precision also reaches a dialog that is already
  // open.
  connect(model_, &TavriLabModel::displayPrecisionChanged, ui_->referenceIntervalWidget,
          &CentroidAndWidthWidget::setMzPrecision);
}

ModuleCorrelation::~ModuleCorrelation() = default;

void ModuleCorrelation::onChangedMode(QString mode) {
  // The mode is recognised by its translated text, so the box must be filled from the same two
  // functions. A text that matches neither leaves mode_ as it was.
  if (mode == regionModeText()) mode_ = kCorrelationWithRegion;
  if (mode == imageModeText()) mode_ = kCorrelationWithImage;
  const bool image = mode_ == kCorrelationWithImage;
  ui_->referenceIntervalLabel->setVisible(image);
  ui_->referenceIntervalWidget->setVisible(image);
  ui_->referenceRegionLabel->setVisible(!image);
  ui_->referenceRegionTree->setVisible(!image);
}

void ModuleCorrelation::onChangeRegionToCorrelateOn() {
  // Unchecked first, because a region checked earlier may lie outside the new union and would stay
  // checked while no longer offered.
  ui_->referenceRegionTree->uncheckAll();
  // The list is captured by copy, since the tree may call the filter after this slot has returned.
  const std::vector<std::uint64_t> union_ = correlationSpotsOf(ui_->imageRegionTree->getCheckedRegions()).toVector();
  ui_->referenceRegionTree->setFilter([union_](const tavri::ms::AbstractRegionPtr& region) {
    if (!region) return false;
    // The filter returns true for a region to be hidden. With no image region checked every
    // reference region is hidden. For a union of spots 1, 2, 3, a region of spots 2, 3 is
    // contained and stays, while one of spots 3, 4 is hidden.
    if (union_.empty()) return true;
    return !correlationContains(union_, region->getSpots().toVector());
  });
  emphasizeShownRegions(*ui_->referenceRegionTree);
}

void ModuleCorrelation::refreshInputs() {
  {
    // The texts arrive together; the mode follows once.
    const QSignalBlocker blocker(ui_->modeBox);
    ui_->modeBox->clear();
    ui_->modeBox->addItem(regionModeText());
    ui_->modeBox->addItem(imageModeText());
    ui_->modeBox->setCurrentIndex(0);
  }
  // The box was filled with its signals blocked, so the slot is called by hand to set mode_ and
  // the visible rows.
  onChangedMode(regionModeText());
  // Hides nothing while the trees are refilled; the filter from the previous selection would
  // otherwise still apply to the new regions.
  ui_->referenceRegionTree->setFilter([](const tavri::ms::AbstractRegionPtr&) { return false; });
  refreshRegionTree(*ui_->imageRegionTree);
  refreshRegionTree(*ui_->referenceRegionTree);
  const tavri::ms::Quantity half = model_->getIntervalWidth() * 0.5;
  ui_->referenceIntervalWidget->setWidth(half);
  ui_->referenceIntervalWidget->setMinimalIntervalWidth(half);
  // The reference image is one of the data's m/z values: one outside its mass axis is refused.
  ui_->referenceIntervalWidget->setMassAxis(model_->getSpectraGroupModel().getMassAxis());
  // Comes after both trees are refreshed, because it reads the image tree's checked regions to
  // filter the reference tree.
  onChangeRegionToCorrelateOn();
  // Starts without a range, since choosing one is optional here.
  ui_->mzRangeSelector->showRangesOf(*model_, MzRangeSelector::Initial::Empty);
}

bool ModuleCorrelation::validate(tavri::Callback& reporter) {
  const auto regions = ui_->imageRegionTree->getCheckedRegions();
  if (!validateCheckedRegions(*ui_->imageRegionTree, reporter)) return false;
  // A correlation over n spectra has n - 2 degrees of freedom: 2 spectra leave 0 and are refused,
  // 3 leave 1 and pass.
  if (countInputSpectra(regions, true) < kCorrelationMinimalSpectra) {
    reporter.error(tr("Correlation needs at least 3 spectra").toStdString());
    return false;
  }
  if (mode_ == kCorrelationWithRegion) {
    if (!validateCheckedRegions(*ui_->referenceRegionTree, reporter)) return false;
    // The filter judged each region when the image selection last changed; this compares the
    // unions of what is checked now. The image list comes first in the test, as the sorted one to
    // search in.
    const auto image = correlationSpotsOf(regions).toVector();
    const auto reference = correlationSpotsOf(ui_->referenceRegionTree->getCheckedRegions()).toVector();
    if (!correlationContains(image, reference)) {
      const QString why = tr("The regions in \"%1\" must lie within those in \"%2\"")
                              .arg(rowLabelOf(ui_->referenceRegionTree), rowLabelOf(ui_->imageRegionTree));
      // Both rows are marked, because changing either selection can resolve the conflict. The
      // reason stands on the rows, so the reporter is only told that validation has finished.
      markInvalid(ui_->imageRegionTree, true, why);
      markInvalid(ui_->referenceRegionTree, true, why);
      reporter.finished();
      return false;
    }
  } else {
    // Clears a mark left by an earlier attempt in the region mode, as the reference regions play
    // no part in this one.
    markInvalid(ui_->referenceRegionTree, false);
    std::vector<double> axis;
    // Without a spectra group the axis stays empty, so no mass index can be found and the interval
    // is refused below.
    if (const auto spectraGroup = model_->getStorage()->getSpectraGroups()) {
      spectraGroup->getGlobalMassAxis()->getPositions(axis);
    }
    if (tavri::ms::findMassIndicesInInterval(axis, ui_->referenceIntervalWidget->getInterval()).empty()) {
      reporter.error(tr("Selected m/z value is not in range").toStdString());
      return false;
    }
  }
  // No range is allowed here; an empty one is not.
  return validateMzRange(ui_->mzRangeSelector, ui_->mzRangeSelector->getCurrentObject(), false, reporter);
}

std::unique_ptr<ModuleInputs> ModuleCorrelation::collectInputs() {
  auto inputs = std::make_unique<CorrelationInputs>();
  inputs->mode = mode_;
  inputs->modeText = ui_->modeBox->currentText().toStdString();
  inputs->regions = ChosenObject::of(ui_->imageRegionTree->getCheckedRegions());
  // The reference tree is hidden in the image mode but can still have checked regions; they must
  // not reach the task.
  if (mode_ == kCorrelationWithRegion) inputs->referenceRegions = ChosenObject::of(ui_->referenceRegionTree->getCheckedRegions());
  // Read in both modes, though createTask uses the interval and its text only in the image mode.
  inputs->referenceInterval = ui_->referenceIntervalWidget->getInterval();
  inputs->referenceText = ui_->referenceIntervalWidget->getText().toStdString();
  inputs->mzRange = chosenIn(*ui_->mzRangeSelector);
  inputs->intervalWidth = getIntervalWidth();
  inputs->intervalProcessingMode = model_->getIntervalProcessingMode();
  return inputs;
}
