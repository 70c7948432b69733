/*
 * Projects region spectra onto a stored PCA in three stages. The dialog offers the stored PCA
 * analyses, and validate reads the chosen one's record and sets the frame's normalization from it,
 * so collectInputs has to run after validate. ProjectionInputs keeps the choices as ChosenObjects,
 * and its createTask looks these up in the new task's snapshot and derives denoising and interval
 * processing mode from the analysis's meta information. ProjectionTask finally corrects the
 * recorded mode, runs the tool and takes the created objects as its results.
 */
#include "src/Modules/ModuleProjection.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/tools/ToolProjection.h"
#include "ui_ModuleProjection.h"

namespace {

// The keys are full paths in a record, group names joined by slashes. createTask below writes its
// own Denoising and NormalizationID entries by entering the groups one at a time, so renaming a
// group means changing both places.
constexpr const char* kProjectionAlgorithmKey = "Tool/Parameters/Algorithm";
constexpr const char* kProjectionDenoisingKey = "Tool/Parameters/Denoising";
constexpr const char* kProjectionModeKey = "Tool/Parameters/Interval processing mode";
constexpr const char* kProjectionNormalizationKey = "Tool/Input Data/NormalizationID";

// The denoising texts the component analysis records, by strength.
constexpr std::array<const char*, 5> kProjectionDenoisingTexts = {"None", "Weak", "Medium", "Strong", "Very Strong"};

// The position in the text table is the strength: a recorded "Medium" gives 2, "None" gives 0. A
// text outside the table gives nullopt, which is distinct from 0 and makes validate and createTask
// refuse the analysis.
std::optional<int> projectionSmoothingOf(const tavri::ms::ComponentAnalysis& analysis) {
  const std::string text = analysis.hasMetaValue(kProjectionDenoisingKey) ? analysis.getMetaValue(kProjectionDenoisingKey) : "";
  for (std::size_t strength = 0; strength < kProjectionDenoisingTexts.size(); ++strength) {
    if (text == kProjectionDenoisingTexts[strength]) return static_cast<int>(strength);
  }
  return std::nullopt;
}

// createTask compares recorded modes with these two exact texts, so both places have to change
// together.
const char* projectionModeText(tavri::ms::pipeline::IntervalProcessingMode mode) {
  return mode == tavri::ms::pipeline::IntervalProcessingMode::MEAN ? "Mean" : "Maximum";
}

// Runs the projection tool with the analysis's own preparation of the spectra.
class ProjectionTask : public ModuleTask {
public:
  explicit ProjectionTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  tavri::ms::pipeline::SmoothingStrength smoothing = tavri::ms::pipeline::SmoothingStrength::NONE;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  // Only when the analysis records none: the project's mode is used then.
  bool modeOfProject = false;
  std::shared_ptr<tavri::ms::ComponentAnalysis> componentAnalysis;

  void run() override;
};

void ProjectionTask::run() {
  if (modeOfProject) {
    callback.warning("The component analysis records no interval processing mode; the project's mode is used");
  }
  // The frame recorded the project's mode; the scores are computed with the one used here.
  tavri::ms::MetaInformation record = getMetaInformation();
  // The key set next is a full path starting at "Tool", so the record's current path is reset
  // first; otherwise the entry could land below a group still entered.
  record.setPath(std::string());
  record.setValue(kProjectionModeKey, projectionModeText(intervalProcessingMode));
  setMetaInformation(record);

  tavri::ms::tools::ToolProjection tool(getStorage(), getSnapshot()->getSpectraGroups(), componentAnalysis,
                                        getNormalization(), regions, intervalProcessingMode, smoothing,
                                        getResultName());
  tool.setMetaInformation(getMetaInformation());
  tool.run(callback);
  setResults(tool.getCreatedObjects());
}

// What the dialog held at OK.
class ProjectionInputs : public ModuleInputs {
public:
  std::vector<ChosenObject> regions;
  ChosenObject componentAnalysis;
  ChosenObject normalization;
  tavri::ms::pipeline::IntervalProcessingMode projectMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override;
};

// The unique_ptr owns the task until release, so an exception on the way frees it; after that the
// caller owns it.
ModuleTask* ProjectionInputs::createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
  auto task = std::make_unique<ProjectionTask>(storage);
  const auto& snapshot = task->getSnapshot();
  task->regions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot);
  task->componentAnalysis = componentAnalysis.findIn<tavri::ms::ComponentAnalysis>(snapshot);
  const auto& analysis = *task->componentAnalysis;
  const auto smoothing = projectionSmoothingOf(analysis);
  // validate made this check on the dialog's object; it is repeated on the one from the snapshot
  // because the strength is dereferenced below.
  if (!smoothing) throw std::runtime_error("Denoising strength can not be determined from the given component analysis");

  tavri::ms::MetaInformation record;
  record.enterGroup("Tool");
  record.enterGroup("Input Data");
  record.setValue("1", componentAnalysis.getId());
  // Number "1" is taken by the analysis, so the regions are numbered from 2.
  record = ModuleBase::addRegionsToMetaInformation(record, task->regions, 2);
  if (!normalization.isNull()) record.setValue("NormalizationID", normalization.getId());
  record.leaveGroup();
  record.enterGroup("Parameters");
  record.setValue("Denoising", kProjectionDenoisingTexts[static_cast<std::size_t>(*smoothing)]);
  record.leaveGroup();
  record.leaveGroup();

  task->setMetaInformation(record);
  task->setNormalization(normalization.findIn<tavri::ms::Normalization>(snapshot));
  // A recorded "Mean" or "Maximum" wins over the project's mode. With no entry or a different text
  // the project's mode is used, and modeOfProject makes run warn about it.
  const std::string recordedMode = analysis.hasMetaValue(kProjectionModeKey) ? analysis.getMetaValue(kProjectionModeKey) : "";
  if (recordedMode == "Mean") {
    task->intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MEAN;
  } else if (recordedMode == "Maximum") {
    task->intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  } else {
    task->intervalProcessingMode = projectMode;
    task->modeOfProject = true;
  }
  // The cast relies on the enum running in the order of the text table, from 0 for "None" to 4 for
  // "Very Strong".
  task->smoothing = static_cast<tavri::ms::pipeline::SmoothingStrength>(*smoothing);
  return task.release();
}

}  // namespace

ModuleProjection::ModuleProjection(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModuleProjection>()) {
  showDataRowsOnly();
  // rows is only a temporary parent for setupUi. addRowsFrom has to take the widgets over before
  // the constructor ends, since a QWidget deletes the children it still has and ui_ would be left
  // with dangling pointers.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, nullptr);
  ui_->regionTree->setItemsRecursiveCheckable(false);
}

ModuleProjection::~ModuleProjection() = default;

void ModuleProjection::refreshInputs() {
  if (const auto& storage = model_->getStorage()) {
    tavri::ms::StorageObjectPtrList offered;
    for (const auto& analysis : storage->getComponentAnalyses()) {
      // Presence is tested first, so an analysis without an algorithm entry is simply not offered.
      if (analysis->hasMetaValue(kProjectionAlgorithmKey) && analysis->getMetaValue(kProjectionAlgorithmKey) == "PCA") {
        offered.push_back(analysis);
      }
    }
    ui_->componentAnalysisBox->setObjects(offered, nullptr);
    // The box has no empty entry: an analysis it does not offer leaves its first one current.
    if (const auto& current = model_->getComponentAnalysisModel().getComponentAnalysis()) {
      ui_->componentAnalysisBox->setCurrentObjectById(current->getId());
    } else if (!offered.empty()) {
      ui_->componentAnalysisBox->setCurrentObject(offered.front());
    }
  } else {
    ui_->componentAnalysisBox->setObjects({}, nullptr);
  }
  refreshRegionTree(*ui_->regionTree);
}

bool ModuleProjection::validate(tavri::Callback& reporter) {
  const auto analysis =
      std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(ui_->componentAnalysisBox->getCurrentObject());
  if (!analysis) {
    markInvalid(ui_->componentAnalysisBox, true);
    reporter.finished();
    return false;
  }
  markInvalid(ui_->componentAnalysisBox, false);
  if (!validateCheckedRegions(*ui_->regionTree, reporter)) return false;
  // An analysis deleted meanwhile is refused by name when the task is built.
  if (!analysis->exists()) return true;
  if (analysis->getRanges().empty()) {
    reporter.error(tr("Projection is not possible with old Component Analyses").toStdString());
    return false;
  }
  if (!projectionSmoothingOf(*analysis)) {
    reporter.error(tr("Denoising strength can not be determined from the given component analysis").toStdString());
    return false;
  }
  const bool recorded = analysis->hasMetaValue(kProjectionNormalizationKey);
  const std::string id = recorded ? analysis->getMetaValue(kProjectionNormalizationKey) : std::string();
  // getNormalization reads the frame's current choice, so the selection has to come first; the
  // comparison below shows whether it took effect.
  selectNormalizationById(id);
  const auto normalization = getNormalization();
  // With a recorded id the selection must have that very id; a missing or different one is
  // refused. Without a recorded id no normalization may be selected, so a leftover choice is
  // refused as well.
  if (recorded ? !normalization || normalization->getId() != id : normalization != nullptr) {
    reporter.error(tr("Normalization can not be determined from the given component analysis").toStdString());
    return false;
  }
  return true;
}

std::unique_ptr<ModuleInputs> ModuleProjection::collectInputs() {
  auto inputs = std::make_unique<ProjectionInputs>();
  inputs->regions = ChosenObject::of(ui_->regionTree->getCheckedRegions());
  inputs->componentAnalysis = chosenIn(*ui_->componentAnalysisBox);
  if (const auto normalization = getNormalization()) inputs->normalization = ChosenObject(normalization);
  inputs->projectMode = model_->getIntervalProcessingMode();
  return inputs;
}
