/*
 * Tests a stored classification model on regions whose class is known and reports the accuracy.
 * Choosing a model builds one tab per class from the model's keys; collectInputs then copies the
 * model and the regions, and createTask looks them up in the task's snapshot. ValidationTask::run
 * classifies through the validation pipeline, and recordRun writes the counts into the model's own
 * record. The model is read from the snapshot but written in the live storage, where it has to be
 * looked up again.
 */
#include "src/Modules/ModuleClassificationValidation.h"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Common/tasks/findInStorage.h"
#include "Storage/StorageObjectComboBox.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ClassifierModels.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/Validate.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tavri/utils/Logger.h"
#include "ui_ModuleClassificationValidation.h"

namespace {

// Created at the first call and shared by the later ones.
const tavri::utils::Logger& validationLog() {
  static const tavri::utils::Logger logger("Modules");
  return logger;
}

// Text in files and messages: the same in every locale.
template <typename Number>
std::string validationText(Number value, int decimals = -1) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  // A negative number of decimals keeps the stream's default of six significant digits: 2 of 3
  // gives 66.6667 that way and 66.67 with 2 decimals.
  if (decimals >= 0) text << std::fixed << std::setprecision(decimals);
  text << value;
  return text.str();
}

class ValidationTask : public ModuleTask {
public:
  explicit ValidationTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  // An object of the snapshot, or null if it was not found there; run refuses null.
  std::shared_ptr<tavri::ms::StorageObject> model;
  std::vector<std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>> classes;
  std::vector<std::string> classNames;

  void run() override;

private:
  // tested must not be 0, since the accuracy divides by it; run returns early in that case.
  void recordRun(std::uint64_t tested, std::uint64_t correct);
};

// Runs the pipeline with the model and the classes, then turns its two counts into the message and
// the new run of the model's record. An error or a cancellation ends it before anything is
// recorded.
void ValidationTask::run() {
  if (!model || !ClassifierModels::isModel(*model)) {
    callback.error("Unknown Trainer.");
    return;
  }
  tavri::ms::MetaInformation record = getMetaInformation();
  // What the classification takes from the model, not from the project's settings.
  ClassifierModels::recordModelSettings(record, *model);

  using tavri::ms::pipeline::setInputValue;
  tavri::ms::pipeline::Validate validation;
  setInputValue(getResultName(), validation.saveNameIn);
  setInputValue(getSnapshot()->getSpectraGroups(), validation.spectraGroupIn);
  setInputValue(record, validation.metaInformationIn);
  setInputValue(model, validation.modelIn);
  setInputValue(classes, validation.validationSetIn);
  setInputValue(getStorage(), validation.resultStorageIn);
  tavri::ms::pipeline::InputPort<unsigned long long> tested;
  tavri::ms::pipeline::InputPort<unsigned long long> correct;
  tavri::ms::pipeline::InputPort<std::vector<std::shared_ptr<tavri::ms::StorageObject>>> created;
  tavri::ms::pipeline::connectPorts(validation.testedCountOut, tested);
  tavri::ms::pipeline::connectPorts(validation.correctCountOut, correct);
  tavri::ms::pipeline::connectPorts(validation.objectsOut, created);
  tavri::NoCallback quiet;
  if (!validation.canExecute(quiet)) {
    callback.error("Cannot execute validation");
    return;
  }
  validation.run(callback);
  if (callback.hasError() || callback.isCancelled() || !created.hasValue()) return;
  setResults(*created.get());
  const std::uint64_t t = tested.hasValue() ? *tested.get() : 0;
  const std::uint64_t k = correct.hasValue() ? *correct.get() : 0;
  // Stops here because the accuracy below would divide by zero.
  if (t == 0) {
    callback.error("No spectra were tested");
    return;
  }
  // The product is formed in floating point: 45 correct of 60 tested gives "75.00", where an
  // integer division would drop the fraction.
  setMessage("Tested " + std::to_string(t) + " Spectra \r\nCorrectly classified " + std::to_string(k) +
             " Spectra \r\nAccuracy " + validationText(static_cast<double>(k) * 100.0 / static_cast<double>(t), 2) +
             " %");
  recordRun(t, k);
}

void ValidationTask::recordRun(std::uint64_t tested, std::uint64_t correct) {
  // The model as it is now: runs written meanwhile and edits of its record stay.
  const auto live = findInStorage(getStorage(), model);
  if (!live) {
    callback.error("The classification model is no longer part of the project; the validation run is not recorded");
    return;
  }
  tavri::ms::MetaInformation runs = live->getMetaInformation();
  // The path decides which groups are counted. Runs are numbered from 0, so a model with two
  // recorded runs gets Run-2 next.
  runs.setPath("Tool/Validation/");
  const std::string group = "Tool/Validation/Run-" + std::to_string(runs.getGroups().size()) + "/";
  // Built apart from the copy in runs, so that the loop at the end writes the values of the new
  // run alone.
  tavri::ms::MetaInformation run;
  run.setValue("Number of spectra", std::to_string(tested));
  run.setValue("Number of correctly classified spectra", std::to_string(correct));
  run.setValue("Accuracy in %", validationText(static_cast<float>(correct) * 100.0F / static_cast<float>(tested)));
  run.enterGroup("Input Data");
  // The spectra were normalised as the model was trained.
  const auto normalization = ClassifierModels::normalizationOf(*model);
  run.setValue("Normalization", normalization ? normalization->getName().toString() : "No Normalization");
  // Counts from 1, as no m/z range takes the first number here, and goes on across the classes:
  // after a class of 3 regions the next one starts at 4.
  int number = 1;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    run.enterGroup("Class " + classNames[i]);
    run = ModuleBase::addRegionsToMetaInformation(run, classes[i], number);
    run.leaveGroup();
    number += static_cast<int>(classes[i].size());
  }
  // Each value is set singly on the live model, with the path of the run in front of its key,
  // instead of replacing the whole record.
  for (const auto& [key, value] : run.getValues()) live->setMetaValue(group + key, value);
}

// What the dialog held at OK.
class ValidationInputs : public ModuleInputs {
public:
  ChosenObject model;
  // Entry i belongs to the same class as classNames[i]; recordRun relies on both having the same
  // length.
  std::vector<std::vector<ChosenObject>> classes;
  std::vector<std::string> classNames;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override {
    auto task = std::make_unique<ValidationTask>(storage);
    const auto& snapshot = task->getSnapshot();
    task->model = model.findIn<tavri::ms::StorageObject>(snapshot);
    for (const auto& regions : classes) {
      task->classes.push_back(ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot));
    }
    task->classNames = classNames;
    // Without a model the record stays empty, and the task is still created; run then reports the
    // error.
    task->setMetaInformation(task->model ? ClassifierModels::classKeys(*task->model) : tavri::ms::MetaInformation());
    return task.release();
  }
};

// The class index of a "NameOfClass…" or "ColorOfClass…" key: its rest as a number, 0 when the
// rest is no number; -1 beyond the largest index taken.
int validationClassIndex(const std::string& rest) {
  // A bare "NameOfClass" therefore counts as class 0.
  if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return 0;
  // Nine digits are at most 999999999, which fits a 32-bit int; std::stoi throws on a number out
  // of range. Leading zeros count as digits too, so "0000000001" gives -1.
  if (rest.size() > 9) return -1;
  const int index = std::stoi(rest);
  // The limit itself is still accepted: 1000 stays 1000, while 1001 gives -1.
  return index > ModuleClassificationValidation::kMaximalClassIndex ? -1 : index;
}

}  // namespace

ModuleClassificationValidation::ModuleClassificationValidation(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent),
      ui_(std::make_unique<Ui::ModuleClassificationValidation>()),
      classes_(new ClassCreationTabWidget(model, this)) {
  showDataRowsOnly();
  // A temporary parent for the form: addRowsFrom has to take the rows over before it is destroyed,
  // or Qt would delete the widgets ui_ points to.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, nullptr);
  connect(ui_->modelBox, &StorageObjectComboBox::currentObjectChanged, this,
          &ModuleClassificationValidation::onClassificationModelChanged);
  // Number and names of the classes come from the chosen model, so the user can neither rename nor
  // add one.
  classes_->setNamesEditable(false);
  classes_->setAddClassTabEnabled(false);
  addDataRow(QStringLiteral("Use Spectra From"), classes_, -1);
}

// Needs the full type of the form, which the header only forward-declares.
ModuleClassificationValidation::~ModuleClassificationValidation() = default;

// Goes through the keys twice: first for the highest class index, then for the names and colours,
// because the tabs have to exist before they can be named. With no model or a deleted one the tabs
// stay as they are.
void ModuleClassificationValidation::onClassificationModelChanged() {
  const auto model = ui_->modelBox->getCurrentObject();
  if (!model || !model->exists()) return;
  const std::vector<std::string> keys = model->getMetaKeys();
  int last = 0;
  const std::string name = "NameOfClass";
  const std::string color = "ColorOfClass";
  for (const auto& key : keys) {
    if (key.rfind(name, 0) != 0) continue;
    const int index = validationClassIndex(key.substr(name.size()));
    if (index < 0) {
      validationLog().warning() << "The class index of " << key << " is ignored: more than "
                                << kMaximalClassIndex << " classes";
      continue;
    }
    last = std::max(last, index);
  }
  // Indexes start at 0, so NameOfClass0 to NameOfClass2 give last = 2 and three tabs. A model
  // without such keys gets one tab.
  classes_->setNumberOfFixedClasses(last + 1);
  for (const auto& key : keys) {
    const bool isName = key.rfind(name, 0) == 0;
    const bool isColor = key.rfind(color, 0) == 0;
    if (!isName && !isColor) continue;
    // Cuts off the prefix that matched, so "ColorOfClass2" leaves "2".
    const int index = validationClassIndex(key.substr(isName ? name.size() : color.size()));
    if (index < 0) continue;
    const QString value = QString::fromStdString(model->getMetaValue(key));
    if (isName) {
      classes_->setClassName(index, value);
    } else {
      classes_->setClassColor(index, value);
    }
  }
}

void ModuleClassificationValidation::refreshInputs() {
  const auto& storage = model_->getStorage();
  ClassifierModels::offer(*ui_->modelBox, storage);
  if (!storage) {
    classes_->setRootRegion(nullptr, {});
    return;
  }
  classes_->setRootRegion(storage->getRootRegion(), shownRegions());
}

// Refuses the first class without regions by its name, before the model itself is checked.
bool ModuleClassificationValidation::validate(tavri::Callback& reporter) {
  for (int i = 0; i < classes_->getNumberOfClasses(); ++i) {
    if (classes_->getClassRegions(i).empty()) {
      reporter.error(tr("Class %0 has no data").arg(classes_->getClassName(i)).toStdString());
      return false;
    }
  }
  return validateClassifierModel(*ui_->modelBox, tr("Structural SVM models cannot be validated"), reporter);
}

std::unique_ptr<ModuleInputs> ModuleClassificationValidation::collectInputs() {
  auto inputs = std::make_unique<ValidationInputs>();
  inputs->model = chosenIn(*ui_->modelBox);
  // Regions and names are added in the same step, which keeps the two vectors parallel.
  for (int i = 0; i < classes_->getNumberOfClasses(); ++i) {
    inputs->classes.push_back(classes_->getChosenClassRegions(i));
    inputs->classNames.push_back(classes_->getClassName(i).toStdString());
  }
  return inputs;
}
