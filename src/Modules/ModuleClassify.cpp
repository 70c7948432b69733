/*
 * Applies a stored classifier model to the spectra of the checked regions. The dialog's choices
 * are copied into an inputs object as ChosenObject values. Its createTask looks them up in the new
 * task's snapshot and writes the record of the run, and the task's run then feeds a Classify
 * pipeline from both. The model is tested twice, in the dialog and again in run, because the
 * lookup in between may leave the task without one.
 */
#include "src/Modules/ModuleClassify.h"

#include <string>
#include <utility>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ClassifierModels.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/Classify.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "ui_ModuleClassify.h"

namespace {

class ClassificationTask : public ModuleTask {
public:
  explicit ClassificationTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  std::shared_ptr<tavri::ms::StorageObject> model;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions;

  void run() override {
    // The null test has to come first: createTask stores whatever the lookup gave, and isModel and
    // recordModelSettings both dereference the pointer.
    if (!model || !ClassifierModels::isModel(*model)) {
      callback.error("Unknown Trainer.");
      return;
    }
    tavri::ms::MetaInformation record = getMetaInformation();
    ClassifierModels::recordModelSettings(record, *model);
    using tavri::ms::pipeline::setInputValue;
    tavri::ms::pipeline::Classify classify;
    setInputValue(record, classify.metaInformationIn);
    setInputValue(model, classify.modelIn);
    setInputValue(getResultName(), classify.saveNameIn);
    setInputValue(getSnapshot()->getSpectraGroups(), classify.spectraGroupIn);
    setInputValue(regions, classify.regionsIn);
    setInputValue(getStorage(), classify.resultStorageIn);
    tavri::ms::pipeline::InputPort<std::vector<std::shared_ptr<tavri::ms::StorageObject>>> created;
    // Connected before the run, because this port is what receives the created objects.
    tavri::ms::pipeline::connectPorts(classify.objectsOut, created);
    // The readiness check reports to this object and not to callback, which gets the one message
    // below.
    tavri::NoCallback quiet;
    if (!classify.canExecute(quiet)) {
      callback.error("Cannot execute classification");
      return;
    }
    classify.run(callback);
    if (created.hasValue()) setResults(*created.get());
  }
};

// What the dialog held at OK.
class ClassificationInputs : public ModuleInputs {
public:
  ChosenObject model;
  std::vector<ChosenObject> regions;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override {
    auto task = std::make_unique<ClassificationTask>(storage);
    const auto& snapshot = task->getSnapshot();
    task->model = model.findIn<tavri::ms::StorageObject>(snapshot);
    task->regions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot);
    // The class keys form the base of the record and the groups are added to it; without a model
    // the record starts empty and run refuses the task later.
    tavri::ms::MetaInformation record = task->model ? ClassifierModels::classKeys(*task->model) : tavri::ms::MetaInformation();
    record.enterGroup("Tool");
    record.enterGroup("Parameters");
    record.leaveGroup();
    record.enterGroup("Input Data");
    record.setValue("1", model.getId());
    // The model holds key "1", hence the 2 passed for the regions.
    record = ModuleBase::addRegionsToMetaInformation(record, task->regions, 2);
    record.leaveGroup();
    record.leaveGroup();
    task->setMetaInformation(record);
    // Ownership passes to the caller here; until then the unique_ptr frees the task if a step
    // above throws.
    return task.release();
  }
};

}  // namespace

ModuleClassify::ModuleClassify(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModuleClassify>()) {
  showDataRowsOnly();
  // The form is built on a temporary widget. addRowsFrom must take the rows over before the
  // constructor ends, since a QWidget deletes the children it still has.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, nullptr);
  ui_->regionTree->setItemsRecursiveCheckable(false);
}

ModuleClassify::~ModuleClassify() = default;

void ModuleClassify::refreshInputs() {
  ClassifierModels::offer(*ui_->modelBox, model_->getStorage());
  refreshRegionTree(*ui_->regionTree);
}

bool ModuleClassify::validate(tavri::Callback& reporter) {
  if (!validateCheckedRegions(*ui_->regionTree, reporter)) return false;
  return validateClassifierModel(*ui_->modelBox, tr("Structural SVM models cannot be applied"), reporter);
}

std::unique_ptr<ModuleInputs> ModuleClassify::collectInputs() {
  auto inputs = std::make_unique<ClassificationInputs>();
  inputs->model = chosenIn(*ui_->modelBox);
  inputs->regions = ChosenObject::of(ui_->regionTree->getCheckedRegions());
  return inputs;
}
