/*
 * Runs a classification from peak finding to the sorting of further regions as one task on the
 * composite tool. The dialog part fills the class tabs, checks the choices on OK and copies the
 * widgets' values into an inputs record on the GUI thread. From that record alone createTask
 * builds the task: it looks the chosen objects up again in the task's snapshot, picks the trainer
 * and writes the metadata. The task's run then hands everything to the tool and labels the
 * results. Training regions, class names and class colours stay matched by position along this
 * whole path.
 */
#include "src/Modules/ModuleClassificationPipeline.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Storage/RegionTree/RegionTreeModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ClassificationTabWidget.h"
#include "src/Modules/ModuleClassificationTraining.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/Callback.h"
#include "tavri/ForwardCallback.h"
#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/classification/SvmTrainer.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/tools/PipelineClassification.h"
#include "ui_ModuleClassificationPipeline.h"

namespace {

// The find-peak box's item data: the composite tool's peak-finding modes.
constexpr int kPipelineColocalized = 0;
constexpr int kPipelineDiscriminative = 1;
constexpr int kPipelineExistingIntervals = 2;
// Item data of the method box. The values are not row numbers: the second row carries 2, so the
// choice has to be read through currentData and not currentIndex.
constexpr int kPipelineLda = 0;
constexpr int kPipelineSvm = 2;

using PipelineRegions = std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>;

// Holds the values the composite tool needs, filled in by createTask before the task is scheduled.
// The fields are plain values and shared pointers, so run does not touch the dialog.
class ClassificationPipelineTask : public ModuleTask {
public:
  explicit ClassificationPipelineTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  int findPeakMethod = kPipelineColocalized;
  // Filled only for existing intervals; in the two peak-finding modes it stays empty.
  tavri::ms::MzRange::Range intervals;
  std::vector<PipelineRegions> trainingRegions;
  std::vector<PipelineRegions> validationRegions;
  PipelineRegions classificationRegions;
  std::shared_ptr<tavri::math::classification::ITrainer> trainer;
  int crossValidationMode = 0;
  double crossValidationParameter = 0.0;
  std::uint64_t maxPeaksPerClass = 0;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  std::shared_ptr<tavri::math::scaling::IScaling> scaling;

  void run() override {
    tavri::ms::tools::PipelineClassification tool(
        getStorage(), getNormalization(), findPeakMethod, intervals, trainingRegions, validationRegions,
        classificationRegions, trainer, crossValidationMode, crossValidationParameter, getIntervalWidth(),
        intervalProcessingMode, maxPeaksPerClass, scaling, getResultName());
    tool.setMetaInformation(getMetaInformation());
    tool.run(callback);
    setResults(tool.getCreatedObjects());
    // Picks the object type whose values need a description. Mode 1 labels the ThresholdMzRange
    // results "AUC", mode 0 labels the CorrelationMzRange results "Correlation", and mode 2 leaves
    // through the return below because no peaks were searched for.
    const char* type = findPeakMethod == kPipelineDiscriminative ? "ThresholdMzRange"
                       : findPeakMethod == kPipelineColocalized  ? "CorrelationMzRange"
                                                                 : nullptr;
    if (!type) return;
    const char* description = findPeakMethod == kPipelineDiscriminative ? "AUC" : "Correlation";
    // The results are read back from the task, so setResults has to come first. Null entries and
    // objects of other types are passed over.
    for (const auto& object : getResults()) {
      if (object && object->getType() == type) object->setMetaValue("DataDescription", description);
    }
  }
};

// What the dialog held at OK.
class ClassificationPipelineInputs : public ModuleInputs {
public:
  int findPeakMethod = kPipelineColocalized;
  std::string findPeakMethodText;
  double maxPeaks = 100;
  ChosenObject mzRange;
  tavri::ms::Quantity intervalWidth;
  int method = kPipelineLda;
  std::string methodText;
  int crossValidationMode = 0;
  double crossValidationParameter = 0.0;
  std::vector<std::vector<ChosenObject>> training;
  std::vector<std::vector<ChosenObject>> validation;
  std::vector<ChosenObject> classification;
  // Parallel to `training`: entry i of the names and of the colours belongs to training class i.
  // createTask indexes the names by training class without a bounds check, so the three must grow
  // together.
  std::vector<std::string> classNames;
  std::vector<std::string> classColors;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override;
};

// Fills the task first and then writes the record from the task's own region lists, so the record
// names what the snapshot yielded and not merely what was ticked. The caller takes ownership of
// the returned pointer.
ModuleTask* ClassificationPipelineInputs::createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
  auto task = std::make_unique<ClassificationPipelineTask>(storage);
  const auto& snapshot = task->getSnapshot();
  const auto range = mzRange.findIn<tavri::ms::MzRange>(snapshot);
  task->findPeakMethod = findPeakMethod;
  task->maxPeaksPerClass = static_cast<std::uint64_t>(maxPeaks);
  if (findPeakMethod == kPipelineExistingIntervals) task->intervals = normalizedIntervals(range, intervalWidth);
  // Every class adds an entry, even one without regions; skipping one would shift the later
  // classes against their names.
  for (const auto& regions : training) {
    task->trainingRegions.push_back(ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot));
  }
  for (const auto& regions : validation) {
    task->validationRegions.push_back(ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot));
  }
  task->classificationRegions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(classification, snapshot);
  // Any method other than LDA gets the SVM trainer, so a third method needs its own branch here as
  // well as a row in the box.
  if (method == kPipelineLda) {
    task->trainer = std::make_shared<tavri::math::classification::LDATrainer>();
  } else {
    task->trainer = std::make_shared<tavri::math::classification::SvmTrainer>();
  }
  task->crossValidationMode = crossValidationMode;
  task->crossValidationParameter = crossValidationParameter;
  task->intervalProcessingMode = intervalProcessingMode;
  task->scaling = std::make_shared<tavri::math::scaling::UnitVarianceScaling>();

  tavri::ms::MetaInformation record;
  // Each enterGroup needs its leaveGroup, since the groups open at the moment decide where a value
  // lands. "Algorithm" goes to Tool/Parameters, the regions to Tool/Input Data.
  record.enterGroup("Tool");
  record.enterGroup("Parameters");
  record.setValue("Algorithm", methodText);
  record.setValue("FindPeakMethod", findPeakMethodText);
  if (findPeakMethod != kPipelineExistingIntervals) {
    record.setValue("MaxPeaksPerClass", QString("%1").arg(maxPeaks, 0, 'g').toStdString());
  }
  addMzRangeThreshold(record, range);
  record.leaveGroup();
  record.enterGroup("Input Data");
  // One running number covers all region groups, starting at 2. With training classes of 3 and 2
  // regions the keys are 2 to 4 and 5 to 6, and the first validation class that has regions starts
  // at 7.
  int number = 2;
  for (std::size_t i = 0; i < task->trainingRegions.size(); ++i) {
    record.enterGroup("Training Class " + classNames[i]);
    // The helper works on a copy, so its result must be assigned back or the region keys are lost.
    record = ModuleBase::addRegionsToMetaInformation(record, task->trainingRegions[i], number);
    record.leaveGroup();
    number += static_cast<int>(task->trainingRegions[i].size());
  }
  for (std::size_t j = 0; j < task->validationRegions.size(); ++j) {
    // A validation class without regions gets no group and uses up no numbers.
    if (task->validationRegions[j].empty()) continue;
    // Validation classes borrow the training class's name at the same position; the bounds check
    // covers more validation than training classes.
    record.enterGroup("Validation Class " + (j < classNames.size() ? classNames[j] : std::string()));
    record = ModuleBase::addRegionsToMetaInformation(record, task->validationRegions[j], number);
    record.leaveGroup();
    number += static_cast<int>(task->validationRegions[j].size());
  }
  if (!task->classificationRegions.empty()) {
    record.enterGroup("Classification ");
    record = ModuleBase::addRegionsToMetaInformation(record, task->classificationRegions, number);
    record.leaveGroup();
  }
  if (range) record.setValue("MzRange", mzRange.getId());
  record.leaveGroup();
  record.leaveGroup();
  // Both groups are closed by now, so these keys stand at the top level: the first class gives
  // NameOfClass0 and ColorOfClass0.
  for (std::size_t k = 0; k < classNames.size(); ++k) {
    record.setValue("NameOfClass" + std::to_string(k), classNames[k]);
    record.setValue("ColorOfClass" + std::to_string(k), classColors[k]);
  }
  task->setMetaInformation(record);
  return task.release();
}

}  // namespace

ModuleClassificationPipeline::ModuleClassificationPipeline(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent),
      ui_(std::make_unique<Ui::ModuleClassificationPipeline>()),
      classes_(new ClassificationTabWidget(model, this)) {
  classes_->setObjectName("classificationTabWidget");
  // Below "Normalization", over both columns.
  addDataRow(classes_, 1);
  // A temporary parent for the Designer form. addRowsFrom moves the rows into the frame; whatever
  // remains under `rows` is destroyed when the constructor ends.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(nullptr, ui_->parameterRows);
  // Item data equals the row number here, so the rows in the Designer form must keep the order of
  // the constants: row 2 has to be the existing intervals.
  for (int i = 0; i < ui_->findPeakMethodBox->count(); ++i) ui_->findPeakMethodBox->setItemData(i, i);
  ui_->methodBox->setItemData(0, kPipelineLda);
  ui_->methodBox->setItemData(1, kPipelineSvm);
  for (int i = 0; i < ui_->crossValidationBox->count(); ++i) ui_->crossValidationBox->setItemData(i, i);
  // The record keeps no text of these boxes, but they read alike in every locale.
  ui_->crossValidationParameterBox->setLocale(QLocale::c());
  connect(ui_->findPeakMethodBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ModuleClassificationPipeline::onFindPeakMethodChanged);
  connect(ui_->crossValidationBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ModuleClassificationPipeline::onCrossValidationChanged);
  // The signal fires only on a change, so the parameter box is fitted to the initial mode by a
  // direct call, after the item data it reads is set.
  onCrossValidationChanged(ui_->crossValidationBox->currentIndex());
}

// Defined here, where the generated form class is complete, as deleting it through the unique_ptr
// requires.
ModuleClassificationPipeline::~ModuleClassificationPipeline() = default;

void ModuleClassificationPipeline::onCrossValidationChanged(int index) {
  ModuleClassificationTraining::adjustCrossValidationParameter(*ui_->crossValidationParameterBox,
                                                              ui_->crossValidationBox->itemData(index).toInt());
}

// The interval selector and the peak limit exclude each other: item data 2 enables the selector
// and disables the limit, 0 and 1 do the reverse.
void ModuleClassificationPipeline::onFindPeakMethodChanged(int index) {
  const bool existing = ui_->findPeakMethodBox->itemData(index).toInt() == kPipelineExistingIntervals;
  if (!existing) ui_->mzRangeSelector->setCurrentObjectById(std::string());
  ui_->mzRangeSelector->setEnabled(existing);
  ui_->maxPeaksBox->setEnabled(!existing);
}

void ModuleClassificationPipeline::refreshInputs() {
  // The ranges of a closed project go with it.
  ui_->mzRangeSelector->showRangesOf(*model_);
  const auto& storage = model_->getStorage();
  if (!storage) {
    classes_->setRootRegion(nullptr, {});
    return;
  }
  // A local model passed by address: the class tabs may use it only during the call below.
  RegionTreeModel regions;
  regions.setRegionsCheckable(true);
  regions.setItemsRecursiveCheckable(false);
  regions.setRootRegion(storage->getRootRegion());
  classes_->setRegionModel(&regions, shownRegions());
}

// Checks run from the class tabs over cross-validation to the intervals, and the first failure
// ends them, so one problem is reported at a time.
bool ModuleClassificationPipeline::validate(tavri::Callback& reporter) {
  {
    // The class tabs' own finished report is not the dialog's.
    tavri::ForwardCallback classes(reporter, 0, 0);
    if (!classes_->validate(classes)) {
      reporter.finished();
      return false;
    }
  }
  const QString refusal = ModuleClassificationTraining::crossValidationRefusal(
      ui_->crossValidationBox->currentData().toInt(), ui_->crossValidationParameterBox->value(), false);
  if (!refusal.isEmpty()) {
    reporter.error(refusal.toStdString());
    return false;
  }
  // The peak-finding modes need no intervals and are done here.
  if (ui_->findPeakMethodBox->currentData().toInt() != kPipelineExistingIntervals) return true;
  const auto range = std::dynamic_pointer_cast<tavri::ms::MzRange>(ui_->mzRangeSelector->getCurrentObject());
  if (!range) {
    markInvalid(ui_->mzRangeSelector, true);
    reporter.error(tr("Select m/z Intervals").toStdString());
    return false;
  }
  // Uses the same width as collectInputs, so the intervals tested are those the task would get. A
  // range that no longer exists skips this test and is looked up again in createTask.
  if (range->exists() && ModuleInputs::normalizedIntervals(range, getIntervalWidth()).empty()) {
    markInvalid(ui_->mzRangeSelector, true);
    reporter.error(tr("The selected m/z Intervals are empty").toStdString());
    return false;
  }
  markInvalid(ui_->mzRangeSelector, false);
  return true;
}

std::unique_ptr<ModuleInputs> ModuleClassificationPipeline::collectInputs() {
  auto inputs = std::make_unique<ClassificationPipelineInputs>();
  inputs->findPeakMethod = ui_->findPeakMethodBox->currentData().toInt();
  inputs->findPeakMethodText = ui_->findPeakMethodBox->currentText().toStdString();
  inputs->maxPeaks = ui_->maxPeaksBox->value();
  inputs->mzRange = chosenIn(*ui_->mzRangeSelector);
  inputs->intervalWidth = getIntervalWidth();
  inputs->method = ui_->methodBox->currentData().toInt();
  inputs->methodText = ui_->methodBox->currentText().toStdString();
  inputs->crossValidationMode = ui_->crossValidationBox->currentData().toInt();
  inputs->crossValidationParameter = ui_->crossValidationParameterBox->value();
  ClassCreationTabWidget& training = classes_->getTrainingClasses();
  // Regions, name and colour are appended in one pass, which keeps the three lists equally long
  // and in the same order.
  for (int i = 0; i < training.getNumberOfClasses(); ++i) {
    inputs->training.push_back(training.getChosenClassRegions(i));
    inputs->classNames.push_back(training.getClassName(i).toStdString());
    inputs->classColors.push_back(training.getClassColor(i).toStdString());
  }
  ClassCreationTabWidget& validation = classes_->getValidationClasses();
  for (int i = 0; i < validation.getNumberOfClasses(); ++i) {
    inputs->validation.push_back(validation.getChosenClassRegions(i));
  }
  inputs->classification = ChosenObject::of(classes_->getClassificationRegions());
  // Read from the model now, so a later change of the setting does not affect this run.
  inputs->intervalProcessingMode = model_->getIntervalProcessingMode();
  return inputs;
}
