/*
 * Runs the whole segmentation pipeline on the checked regions as a single task. The dialog copies
 * the regions, the smoothing and the model's processing mode into an inputs object, which builds
 * the task and its record. The run passes these values to the pipeline, marks the threshold ranges
 * among the created objects as counts and then publishes them all as results. The smoothing
 * travels in two forms: its index steers the computation and its text goes into the record.
 */
#include "src/Modules/ModuleWfbPipeline.h"

#include <QComboBox>

#include <string>
#include <utility>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/tools/PipelineSegmentation.h"
#include "ui_ModuleWfbPipeline.h"

namespace {

// Runs the segmentation pipeline; its threshold ranges hold peak counts.
class SegmentationPipelineTask : public ModuleTask {
public:
  explicit SegmentationPipelineTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  // The index of the smoothing box, kept as a plain number until run casts it to the pipeline's
  // enumeration.
  int smoothing = 0;

  void run() override {
    // Overlapping peak intervals are split between their centres.
    constexpr std::int32_t split = 1;
    // The cast takes the box index as the enumeration's value, so index 2 selects the strength
    // whose value is 2. The box entries and the enumeration must therefore keep the same order.
    tavri::ms::tools::PipelineSegmentation pipeline(getStorage(), getNormalization(), regions, getResultName(),
                                                     getIntervalWidth(), split, intervalProcessingMode,
                                                     static_cast<tavri::ms::pipeline::SmoothingStrength>(smoothing));
    pipeline.setMetaInformation(getMetaInformation());
    pipeline.run(callback);
    // This has to follow the run, which creates the objects. The cast picks out the threshold
    // ranges; objects of other types keep the description they have. The list holds shared
    // pointers, so the mark is set on the created objects themselves.
    for (const auto& object : pipeline.getCreatedObjects()) {
      if (std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(object)) object->setMetaValue("DataDescription", "Count");
    }
    setResults(pipeline.getCreatedObjects());
  }
};

class SegmentationPipelineInputs : public ModuleInputs {
public:
  std::vector<ChosenObject> regions;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  int smoothing = 0;
  std::string smoothingText;

  // The task comes first because its constructor takes the snapshot that the regions are looked up
  // in. The caller owns the returned raw pointer.
  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override {
    auto task = std::make_unique<SegmentationPipelineTask>(storage);
    task->regions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, task->getSnapshot());
    tavri::ms::MetaInformation record;
    // "Parameters" and "Input Data" both lie inside "Tool", so each enterGroup needs its own
    // leaveGroup; a missing one would put the later entries a level too deep.
    record.enterGroup("Tool");
    record.enterGroup("Parameters");
    record.setValue("Smoothing strength", smoothingText);
    record.leaveGroup();
    record.enterGroup("Input Data");
    record = ModuleBase::addRegionsToMetaInformation(record, task->regions, 1);
    record.leaveGroup();
    record.leaveGroup();
    task->setMetaInformation(record);
    task->intervalProcessingMode = intervalProcessingMode;
    task->smoothing = smoothing;
    return task.release();
  }
};

}  // namespace

ModuleWfbPipeline::ModuleWfbPipeline(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModuleWfbPipeline>()) {
  // This local widget parents the form just while it is built, so the data rows must be taken over
  // before the constructor ends and destroys it.
  QWidget rows;
  ui_->setupUi(&rows);
  // The form has no separate parameter rows to hand over, hence the null second argument.
  addRowsFrom(ui_->dataRows, nullptr);
  ui_->regionTree->setItemsRecursiveCheckable(false);
}

ModuleWfbPipeline::~ModuleWfbPipeline() = default;

void ModuleWfbPipeline::refreshInputs() { refreshRegionTree(*ui_->regionTree); }

// The checked regions are the sole condition; the smoothing is not tested here.
bool ModuleWfbPipeline::validate(tavri::Callback& reporter) { return validateCheckedRegions(*ui_->regionTree, reporter); }

std::unique_ptr<ModuleInputs> ModuleWfbPipeline::collectInputs() {
  auto inputs = std::make_unique<SegmentationPipelineInputs>();
  inputs->regions = ChosenObject::of(ui_->regionTree->getCheckedRegions());
  inputs->intervalProcessingMode = model_->getIntervalProcessingMode();
  // The strengths stand in the box in their own order.
  inputs->smoothing = ui_->smoothingBox->currentIndex();
  // The text is for the record alone; the pipeline gets the index above.
  inputs->smoothingText = ui_->smoothingBox->currentText().toStdString();
  return inputs;
}
