/*
 * Runs the structure detection or a developer's tool on the checked regions, as the algorithm box
 * decides. The dialog validates its input, then copies it into an inputs object, and that object
 * later builds the task for a given storage. The task's run creates the matching tool, hands it
 * the record and keeps the objects it made. The widgets are read in the dialog's own methods
 * alone, so the task works from copied values. The first entry of the algorithm box stands for the
 * structure value; the slot, the validation and the collecting all depend on that position.
 */
#include "src/Modules/ModuleStructureSelection.h"

#include <QComboBox>
#include <QSpinBox>

#include <cstdint>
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
#include "tavri/ms/Registration.h"
#include "tavri/ms/tools/ToolDev.h"
#include "tavri/ms/tools/ToolStructureDetection.h"
#include "ui_ModuleStructureSelection.h"

namespace {

// Runs the structure detection, or the developer's measure.
class StructureDetectionTask : public ModuleTask {
public:
  explicit StructureDetectionTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  bool structureValue = true;
  std::uint64_t levels = 20;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions;

  void run() override {
    const auto& snapshot = getSnapshot();
    if (structureValue) {
      // The images are laid out by the project's own registration.
      tavri::ms::tools::ToolStructureDetection tool(getStorage(), snapshot->getSpectraGroups(), getNormalization(),
                                                    regions, snapshot->getRegistration(), getIntervalWidth(),
                                                    intervalProcessingMode, getResultName());
      tool.setLevels(levels);
      tool.setMetaInformation(getMetaInformation());
      tool.run(callback);
      // The created objects are asked for after the run, since the run is what makes them; the
      // same order holds in the other branch.
      setResults(tool.getCreatedObjects());
    } else {
      // This tool gets neither the levels, the interval width, the processing mode nor the
      // registration, which is why the dialog disables or hides the settings that belong to the
      // structure value.
      tavri::ms::tools::ToolDev tool(getStorage(), snapshot->getSpectraGroups(), getNormalization(), regions,
                                     getResultName());
      tool.setMetaInformation(getMetaInformation());
      tool.run(callback);
      setResults(tool.getCreatedObjects());
    }
  }
};

// What the dialog held at OK.
class StructureDetectionInputs : public ModuleInputs {
public:
  std::vector<ChosenObject> regions;
  bool structureValue = true;
  std::string algorithmText;
  int levels = 20;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;

  // The task is made first because its constructor takes the snapshot in which the chosen regions
  // are then looked up. The record is built from the regions found there, so it describes what the
  // run will read.
  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override {
    auto task = std::make_unique<StructureDetectionTask>(storage);
    task->regions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, task->getSnapshot());
    tavri::ms::MetaInformation record;
    record.enterGroup("Tool");
    record.enterGroup("Input Data");
    // The helper returns the extended record, so the result has to be assigned back; "Input Data"
    // is still the open group here and is closed by the next call.
    record = ModuleBase::addRegionsToMetaInformation(record, task->regions, 1);
    record.leaveGroup();
    record.enterGroup("Parameters");
    record.setValue("Algorithm", algorithmText);
    // The levels go into the record for the structure value alone, since the other tool does not
    // use them.
    if (structureValue) record.setValue("Levels", std::to_string(levels));
    // These two calls close "Parameters" and then "Tool", so "DataDescription" is written outside
    // both groups.
    record.leaveGroup();
    record.leaveGroup();
    record.setValue("DataDescription", "Structure-Value");
    task->setMetaInformation(record);
    task->structureValue = structureValue;
    task->levels = static_cast<std::uint64_t>(levels);
    task->intervalProcessingMode = intervalProcessingMode;
    // The caller receives a raw pointer and with it the ownership; until here the smart pointer
    // frees the task if a step throws.
    return task.release();
  }
};

}  // namespace

ModuleStructureSelection::ModuleStructureSelection(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModuleStructureSelection>()) {
  setIntervalWidthVisible(true);
  // A temporary parent for the generated form. It dies at the end of the constructor with the
  // children it still has, so addRowsFrom must take the rows over before then.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, ui_->parameterRows);
  ui_->regionTree->setItemsRecursiveCheckable(false);
  // Connected after setupUi, so a selection made while the form is filled does not reach the slot;
  // the call at the top of the constructor shows the interval width for the first entry instead.
  connect(ui_->algorithmBox, &QComboBox::currentTextChanged, this, &ModuleStructureSelection::onAlgorithmChanged);
}

ModuleStructureSelection::~ModuleStructureSelection() = default;

// Compares the text with that of entry 0, while validate and collectInputs compare the index with
// 0. If the entries are reordered, all three have to change together.
void ModuleStructureSelection::onAlgorithmChanged(QString alg) {
  const bool structureValue = alg == ui_->algorithmBox->itemText(0);
  ui_->levelsBox->setEnabled(structureValue);
  setIntervalWidthVisible(structureValue);
  setParametersVisible(structureValue);
}

void ModuleStructureSelection::refreshInputs() { refreshRegionTree(*ui_->regionTree); }

// The regions are checked first, and a failure there ends the validation. The registration is
// asked for with entry 0 alone, so the developer's tool can run in a project without one.
bool ModuleStructureSelection::validate(tavri::Callback& reporter) {
  if (!validateCheckedRegions(*ui_->regionTree, reporter)) return false;
  // The structure value lays the images out by the project's registration.
  if (ui_->algorithmBox->currentIndex() == 0 && !model_->getStorage()->getRegistration()) {
    reporter.error(tr("No valid registration").toStdString());
    return false;
  }
  return true;
}

std::unique_ptr<ModuleInputs> ModuleStructureSelection::collectInputs() {
  auto inputs = std::make_unique<StructureDetectionInputs>();
  inputs->regions = ChosenObject::of(ui_->regionTree->getCheckedRegions());
  inputs->structureValue = ui_->algorithmBox->currentIndex() == 0;
  inputs->algorithmText = ui_->algorithmBox->currentText().toStdString();
  inputs->levels = ui_->levelsBox->value();
  // The processing mode is a setting of the model, not of this dialog; copying it here fixes it
  // for the task even if the user changes it later.
  inputs->intervalProcessingMode = model_->getIntervalProcessingMode();
  return inputs;
}
