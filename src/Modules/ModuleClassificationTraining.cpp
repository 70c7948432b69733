/*
 * Trains a classifier on classes of regions chosen in a dialog. validate refuses incomplete
 * settings, and collectInputs copies the state of the widgets into TrainingInputs. Its createTask
 * looks the chosen objects up in the snapshot of a new TrainingTask and writes the record of
 * parameters and inputs; run then hands these values to the training pipeline and takes over the
 * created objects. The features come from m/z intervals or from a projection, and the projection
 * wins where both are set. Class regions, names and colours share one index, from the dialog's
 * tabs to the NameOfClass keys of the record.
 */
#include "src/Modules/ModuleClassificationTraining.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>

#include <string>
#include <utility>
#include <vector>

#include "Common/prompts/Prompts.h"
#include "Storage/StorageObjectComboBox.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/classification/SvmTrainer.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/Training.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "ui_ModuleClassificationTraining.h"

namespace {

using TrainingMode = tavri::ms::pipeline::CrossValidation::Mode;

// The method box's item data.
constexpr int kTrainingLda = 0;
// Differs from the item's position in the box, which is 1, so the choice has to be read through
// currentData and not through currentIndex.
constexpr int kTrainingSvm = 2;

// Holds the inputs of one training, already looked up. createTask fills the fields before it hands
// the task over, and run passes them on to the pipeline, whose canExecute decides whether they
// suffice.
class TrainingTask : public ModuleTask {
public:
  explicit TrainingTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  // Used when projection is null; with a projection, run leaves the interval port unset.
  tavri::ms::MzRange::Range intervals;
  // One inner vector of regions per class, in the order of the dialog's tabs.
  std::vector<std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>> classes;
  std::shared_ptr<tavri::math::classification::ITrainer> trainer;
  std::shared_ptr<tavri::math::scaling::IScaling> scaling;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  TrainingMode crossValidationMode = TrainingMode::NONE;
  // The attribute's id. It stays empty unless the cross-validation is stratified, and run then
  // leaves the port unset.
  std::string stratificationProperty;
  // Folds or a percentage, depending on crossValidationMode: 10 means 10 folds or 10 %.
  double crossValidationParameter = 0.0;
  std::shared_ptr<tavri::ms::ComponentAnalysis> projection;

  void run() override;
};

// Sets the input ports, asks canExecute and then runs the pipeline. The spectra groups come from
// the snapshot, while the results go to the storage itself.
void TrainingTask::run() {
  using tavri::ms::pipeline::setInputValue;
  tavri::ms::pipeline::Training training;
  setInputValue(getMetaInformation(), training.metaInformationIn);
  setInputValue(getResultName(), training.saveNameIn);
  setInputValue(getSnapshot()->getSpectraGroups(), training.spectraGroupIn);
  setInputValue(crossValidationMode, training.cvModeIn);
  setInputValue(crossValidationParameter, training.cvParameterIn);
  setInputValue(scaling, training.scalingIn);
  setInputValue(getSnapshot(), training.storageIn);
  setInputValue(trainer, training.trainerIn);
  setInputValue(classes, training.trainingSetIn);
  setInputValue(getStorage(), training.resultStorageIn);
  // A projection brings its own features, so intervals, their processing and the normalisation are
  // passed in the other branch alone. PCA uses the SCALED mode and any other type UNSCALED; as
  // refreshInputs offers PCA and NMF, the other type is NMF.
  if (projection) {
    setInputValue(projection, training.componentAnalysisIn);
    setInputValue(projection->getType() == "PCA" ? tavri::ms::pipeline::ProjectionSpectraIteratorProxy::Mode::SCALED
                                                 : tavri::ms::pipeline::ProjectionSpectraIteratorProxy::Mode::UNSCALED,
                  training.projectionModeIn);
  } else {
    setInputValue(intervals, training.intervalsIn);
    setInputValue(tavri::ms::pipeline::ProjectionSpectraIteratorProxy::Mode::NONE, training.projectionModeIn);
    setInputValue(intervalProcessingMode, training.intervalProcessingModeIn);
    setInputValue(getNormalization(), training.normalizationIn);
  }
  if (!stratificationProperty.empty()) setInputValue(stratificationProperty, training.stratifyAttributeIn);
  // Has to be connected before the run, because the created objects are picked up from this port
  // afterwards.
  tavri::ms::pipeline::InputPort<std::vector<std::shared_ptr<tavri::ms::StorageObject>>> created;
  tavri::ms::pipeline::connectPorts(training.objectsOut, created);
  // canExecute reports to a callback of its own: its details stay out of the task's callback,
  // which gets one general error instead.
  tavri::NoCallback quiet;
  if (!training.canExecute(quiet)) {
    callback.error("Cannot execute training");
    return;
  }
  training.run(callback);
  // Without the check, a run that delivered no objects would have an empty port dereferenced.
  if (created.hasValue()) setResults(*created.get());
}

// What the dialog held at OK.
class TrainingInputs : public ModuleInputs {
public:
  // classes, classNames and classColors run in parallel: entry i of each belongs to tab i, and
  // createTask indexes them together.
  std::vector<std::vector<ChosenObject>> classes;
  std::vector<std::string> classNames;
  std::vector<std::string> classColors;
  ChosenObject mzRange;
  ChosenObject projection;
  tavri::ms::Quantity intervalWidth;
  int method = kTrainingLda;
  std::string methodText;
  int crossValidationMode = 0;
  std::string crossValidationText;
  // False for modes without a parameter. The record then leaves the parameter out, though the
  // number is still passed to the task.
  bool parameterShown = false;
  // The text of the box with its unit, such as "10-fold" or "12.50%"; the field parameter holds
  // the bare number.
  std::string parameterText;
  double parameter = 0.0;
  std::string stratificationText;
  // The id goes to the pipeline, while stratificationText goes into the record.
  std::string stratificationId;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override;
};

// Turns the dialog's choices into objects of the task's own snapshot, then writes the record and
// fills the task. The caller takes ownership of the returned pointer.
ModuleTask* TrainingInputs::createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
  auto task = std::make_unique<TrainingTask>(storage);
  const auto& snapshot = task->getSnapshot();
  for (const auto& regions : classes) {
    task->classes.push_back(ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot));
  }
  const auto range = mzRange.findIn<tavri::ms::MzRange>(snapshot);
  const auto analysis = projection.findIn<tavri::ms::ComponentAnalysis>(snapshot);
  // With a projection the dialog's normalisation row is hidden, so the record names the
  // normalisation held by the analysis, or "none" if it has none.
  const auto normalization = analysis ? analysis->getNormalization() : nullptr;

  tavri::ms::MetaInformation record;
  record.enterGroup("Tool");
  record.enterGroup("Parameters");
  record.setValue("Algorithm", methodText);
  record.setValue("Cross validation", crossValidationText);
  if (parameterShown) record.setValue("Cross validation parameter", parameterText);
  record.setValue("Cross validation property", stratificationText);
  addMzRangeThreshold(record, range);
  if (analysis) record.setValue("Normalization", normalization ? normalization->getName().toString() : "none");
  record.leaveGroup();
  record.enterGroup("Input Data");
  if (range) record.setValue("1", mzRange.getId());
  if (analysis) record.setValue("Projection", projection.getId());
  // Number 1 belongs to the m/z range, so the regions count from 2, with a projection too. The
  // count goes on across the classes: with 3 and 2 regions, the classes start at 2 and 5.
  int number = 2;
  for (std::size_t i = 0; i < task->classes.size(); ++i) {
    record.enterGroup("Class " + classNames[i]);
    record = ModuleBase::addRegionsToMetaInformation(record, task->classes[i], number);
    record.leaveGroup();
    number += static_cast<int>(task->classes[i].size());
  }
  if (normalization) record.setValue("NormalizationID", normalization->getId());
  record.leaveGroup();
  record.leaveGroup();
  // Written after both groups are left, so these keys stand outside "Tool". They count from 0: two
  // classes give NameOfClass0 and NameOfClass1. The validation dialog builds its tabs from keys of
  // this form, so a change of the names has to be made there too.
  for (std::size_t i = 0; i < classNames.size(); ++i) {
    record.setValue("NameOfClass" + std::to_string(i), classNames[i]);
    record.setValue("ColorOfClass" + std::to_string(i), classColors[i]);
  }

  task->setMetaInformation(record);
  task->intervals = normalizedIntervals(range, intervalWidth);
  // Any value other than kTrainingLda selects the SVM.
  if (method == kTrainingLda) {
    task->trainer = std::make_shared<tavri::math::classification::LDATrainer>();
  } else {
    task->trainer = std::make_shared<tavri::math::classification::SvmTrainer>();
  }
  task->intervalProcessingMode = intervalProcessingMode;
  task->crossValidationMode = static_cast<TrainingMode>(crossValidationMode);
  task->crossValidationParameter = parameter;
  task->scaling = std::make_shared<tavri::math::scaling::UnitVarianceScaling>();
  // Only a stratified cross-validation reads the attribute: another one would refuse to run
  // over an attribute that does not split the regions.
  const auto mode = static_cast<TrainingMode>(crossValidationMode);
  if (mode == TrainingMode::STRATIFIED_K_FOLD || mode == TrainingMode::STRATIFIED_LEAVE_ONE_OUT) {
    task->stratificationProperty = stratificationId;
  }
  task->projection = analysis;
  return task.release();
}

}  // namespace

ModuleClassificationTraining::ModuleClassificationTraining(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent),
      ui_(std::make_unique<Ui::ModuleClassificationTraining>()),
      classes_(new ClassCreationTabWidget(model, this)) {
  // The form is set up on a temporary widget. addRowsFrom has to move its rows into the dialog
  // before the constructor ends: Qt deletes the children of a destroyed widget, and ui_ would be
  // left with dangling pointers.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, ui_->parameterRows);
  // Below "Normalization".
  addDataRow(tr("Classes"), classes_, 1);
  classes_->setClassPropertiesVisible(true);
  classes_->setAddClassTabEnabled(true);
  // A classifier needs at least two classes to tell apart; the extra tab adds more.
  classes_->setNumberOfFixedClasses(2);
  ui_->methodBox->setItemData(0, kTrainingLda);
  ui_->methodBox->setItemData(1, kTrainingSvm);
  // The position becomes the item's data and is later cast to the cross-validation mode, so the
  // order of the items has to match the values of the enum.
  for (int i = 0; i < ui_->crossValidationBox->count(); ++i) ui_->crossValidationBox->setItemData(i, i);
  // The record keeps the text the box shows: the same in every locale.
  ui_->crossValidationParameterBox->setLocale(QLocale::c());
  if (const auto& storage = model_->getStorage()) {
    for (const auto& attribute : storage->getAttributeRegions()) {
      ui_->stratifyBox->addItem(QString::fromStdString(attribute->getName().toString()),
                                QString::fromStdString(attribute->getId()));
    }
  }
  connect(ui_->PcaBox, &StorageObjectComboBox::currentObjectChanged, this,
          &ModuleClassificationTraining::onProjectionComponentAnalysisChanged);
  connect(ui_->crossValidationBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ModuleClassificationTraining::onCrossValidationChanged);
  ui_->stratifyLabel->hide();
  ui_->stratifyBox->hide();
  // A start value that is valid in both units, as 10 folds and as 10 %.
  ui_->crossValidationParameterBox->setValue(10);
  // The signal fires on a change of the index, so the state for the initial mode is set by a
  // direct call.
  onCrossValidationChanged(ui_->crossValidationBox->currentIndex());
}

// Defined here because deleting ui_ needs the full type, which the header only forward-declares.
ModuleClassificationTraining::~ModuleClassificationTraining() = default;

// The folds are tested before the attribute: a stratified k-fold with 1 fold and no attribute
// reports the folds. Both bounds of the percentage are excluded, so 0 and 100 are refused while
// 0.01 and 99.99 pass. A mode that none of the tests names gives the empty string, which validate
// takes as no objection.
QString ModuleClassificationTraining::crossValidationRefusal(int mode, double parameter, bool hasAttribute) {
  const auto kind = static_cast<TrainingMode>(mode);
  if ((kind == TrainingMode::K_FOLD || kind == TrainingMode::STRATIFIED_K_FOLD) && parameter < 2) {
    return tr("The number of folds must be at least 2");
  }
  if (kind == TrainingMode::RANDOM_SUB_SAMPLING && (parameter <= 0 || parameter >= 100)) {
    return tr("The percentage must lie between 0 and 100");
  }
  if ((kind == TrainingMode::STRATIFIED_K_FOLD || kind == TrainingMode::STRATIFIED_LEAVE_ONE_OUT) && !hasAttribute) {
    return tr("Choose an attribute to stratify by");
  }
  return QString();
}

// Changing the decimals also rounds the value in the box: 12.75 % becomes 13 on a change to
// k-fold. The enabled state matters beyond the display, because collectInputs reads it to decide
// whether the parameter is recorded.
void ModuleClassificationTraining::adjustCrossValidationParameter(QDoubleSpinBox& box, int mode) {
  const auto kind = static_cast<TrainingMode>(mode);
  if (kind == TrainingMode::K_FOLD || kind == TrainingMode::STRATIFIED_K_FOLD) {
    box.setSuffix("-fold");
    box.setDecimals(0);
    box.setSingleStep(1);
    box.setEnabled(true);
  } else if (kind == TrainingMode::RANDOM_SUB_SAMPLING) {
    box.setSuffix("%");
    box.setDecimals(2);
    box.setSingleStep(0.01);
    box.setEnabled(true);
  } else {
    box.setEnabled(false);
  }
}

void ModuleClassificationTraining::onCrossValidationChanged(int index) {
  const int data = ui_->crossValidationBox->itemData(index).toInt();
  adjustCrossValidationParameter(*ui_->crossValidationParameterBox, data);
  const auto mode = static_cast<TrainingMode>(data);
  const bool stratified = mode == TrainingMode::STRATIFIED_K_FOLD || mode == TrainingMode::STRATIFIED_LEAVE_ONE_OUT;
  ui_->stratifyLabel->setVisible(stratified);
  ui_->stratifyBox->setVisible(stratified);
}

// A null obj means that no projection is chosen and brings the interval settings back. The
// smoothing notice needs a component analysis that still exists; exists is asked before the
// strength is read.
void ModuleClassificationTraining::onProjectionComponentAnalysisChanged(tavri::ms::StorageObjectPtr obj) {
  ui_->MzRangeBox->setEnabled(!obj);
  setNormalizationVisible(!obj);
  setIntervalWidthVisible(!obj);
  const auto analysis = std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(obj);
  if (analysis && analysis->exists() && analysis->getSmoothingStrength() != 0) {
    prompts().information(this, tr("Information"),
                          tr("The component analysis to project on was calculated with smoothing enabled. The "
                             "smoothing option will be ignored for training, validation and classification."));
  }
}

void ModuleClassificationTraining::refreshInputs() {
  ui_->MzRangeBox->showRangesOf(*model_);
  const auto& storage = model_->getStorage();
  if (!storage) {
    classes_->setRootRegion(nullptr, {});
    return;
  }
  classes_->setRootRegion(storage->getRootRegion(), shownRegions());
  // The null entry at the front lets the user go back to no projection. Component analyses of
  // other types are left out, as run knows a projection mode just for these two.
  tavri::ms::StorageObjectPtrList analyses{nullptr};
  for (const auto& analysis : storage->getComponentAnalyses()) {
    if (analysis->getType() == "PCA" || analysis->getType() == "NMF") analyses.push_back(analysis);
  }
  ui_->PcaBox->setObjects(analyses, nullptr);
}

// Stops at the first problem and reports that one alone. While checking the classes it also
// collects their spots, which the LDA test at the end compares with the number of intervals.
bool ModuleClassificationTraining::validate(tavri::Callback& reporter) {
  tavri::ms::SpotList spots;
  for (int i = 0; i < classes_->getNumberOfClasses(); ++i) {
    if (classes_->getClassName(i).isEmpty()) {
      reporter.error(tr("Class %0 has no name").arg(i + 1).toStdString());
      return false;
    }
    const auto regions = classes_->getClassRegions(i);
    if (regions.empty()) {
      reporter.error(tr("Class %0 has no training data").arg(i + 1).toStdString());
      return false;
    }
    for (const auto& region : regions) {
      // A region deleted meanwhile is refused when the task is built.
      if (region->exists()) spots.add(region->getSpots().toVector());
    }
  }
  const QString refusal =
      crossValidationRefusal(ui_->crossValidationBox->currentData().toInt(), ui_->crossValidationParameterBox->value(),
                             !ui_->stratifyBox->currentData().toString().isEmpty());
  if (!refusal.isEmpty()) {
    reporter.error(refusal.toStdString());
    return false;
  }
  const auto range = std::dynamic_pointer_cast<tavri::ms::MzRange>(ui_->MzRangeBox->getCurrentObject());
  if (!range && !ui_->PcaBox->getCurrentObject()) {
    const QString why = tr("Choose \"%1\" or \"%2\"").arg(rowLabelOf(ui_->MzRangeBox), rowLabelOf(ui_->PcaBox));
    markInvalid(ui_->MzRangeBox, true, why);
    markInvalid(ui_->PcaBox, true, why);
    // The reason already stands at the two marked rows, so the reporter gets no error text.
    reporter.finished();
    return false;
  }
  // Takes back the marks that an earlier refused attempt may have left.
  markInvalid(ui_->MzRangeBox, false);
  markInvalid(ui_->PcaBox, false);
  if (ui_->methodBox->currentData().toInt() == kTrainingLda) {
    // Counts the intervals with the same normalizedIntervals call that createTask uses, so the
    // test sees the number the training will get. Without an existing range the count is 0 and the
    // test passes.
    const std::size_t intervals =
        range && range->exists() ? ModuleInputs::normalizedIntervals(range, getIntervalWidth()).size() : 0;
    if (intervals > spots.size()) {
      reporter.error(tr("The LDA training needs more spectra (%0 selected) than m/z intervals (%1 selected)")
                         .arg(spots.size())
                         .arg(intervals)
                         .toStdString());
      return false;
    }
  }
  return true;
}

// Copies what createTask needs out of the widgets, so that building the task does not depend on
// the dialog.
std::unique_ptr<ModuleInputs> ModuleClassificationTraining::collectInputs() {
  auto inputs = std::make_unique<TrainingInputs>();
  for (int i = 0; i < classes_->getNumberOfClasses(); ++i) {
    inputs->classes.push_back(classes_->getChosenClassRegions(i));
    inputs->classNames.push_back(classes_->getClassName(i).toStdString());
    inputs->classColors.push_back(classes_->getClassColor(i).toStdString());
  }
  inputs->mzRange = chosenIn(*ui_->MzRangeBox);
  inputs->projection = chosenIn(*ui_->PcaBox);
  inputs->intervalWidth = getIntervalWidth();
  inputs->method = ui_->methodBox->currentData().toInt();
  inputs->methodText = ui_->methodBox->currentText().toStdString();
  inputs->crossValidationMode = ui_->crossValidationBox->currentData().toInt();
  inputs->crossValidationText = ui_->crossValidationBox->currentText().toStdString();
  inputs->parameterShown = ui_->crossValidationParameterBox->isEnabled();
  // For a spin box, text() includes the suffix, so the record reads "10-fold", while value() below
  // gives the plain 10.
  inputs->parameterText = ui_->crossValidationParameterBox->text().toStdString();
  inputs->parameter = ui_->crossValidationParameterBox->value();
  inputs->stratificationText = ui_->stratifyBox->currentText().toStdString();
  inputs->stratificationId = ui_->stratifyBox->currentData().toString().toStdString();
  inputs->intervalProcessingMode = model_->getIntervalProcessingMode();
  return inputs;
}
