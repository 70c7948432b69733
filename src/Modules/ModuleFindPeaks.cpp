/*
 * Picks peaks in the spectra of the checked regions, either on individual spectra or on one mean
 * or skyline spectrum. The spectrum mode selects the pipeline and the algorithm box selects the
 * peak selection object; the two choices are independent and meet in the task. collectInputs takes
 * each number together with its displayed text, and createTask gives the number to the algorithm
 * and the text to the record. The task feeds the inputs both pipelines share, adds the one that is
 * specific to the mode, and only then checks readiness and runs.
 */
#include "src/Modules/ModuleFindPeaks.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Common/prompts/Prompts.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/algorithms/PeakSelectionSNR.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/MeanSpectraIterator.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/findpeaks/FindPeaksIndividual.h"
#include "tavri/ms/pipeline/findpeaks/FindPeaksMean.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "ui_ModuleFindPeaks.h"

namespace {

// These three number the spectrum mode, while the SNR constant below them is the item data of an
// entry in the algorithm box. The value 1 therefore means skyline in one and signal-to-noise in
// the other.
constexpr int kFindPeaksMean = 0;
constexpr int kFindPeaksSkyline = 1;
constexpr int kFindPeaksAllSpectra = 2;
constexpr int kFindPeaksSnrItem = 1;

// Runs one of the peak-finding pipelines and keeps what it stored.
class FindPeaksTask : public ModuleTask {
public:
  explicit FindPeaksTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  std::shared_ptr<tavri::ms::algorithms::IPeakSelection> peakSelection;
  // Used only when all spectra are processed; the mean pipeline is not given a stride.
  std::uint64_t stride = 1;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions;
  int spectrumMode = kFindPeaksAllSpectra;

  void run() override;

private:
  // Feeds the inputs both pipelines share.
  template <typename Pipeline>
  void feed(Pipeline& pipeline) const;
};

// A template because the two pipelines are separate types that merely have ports of the same
// names. It must run before findPeaksRun, whose readiness check looks at the inputs.
template <typename Pipeline>
void FindPeaksTask::feed(Pipeline& pipeline) const {
  using tavri::ms::pipeline::setInputValue;
  setInputValue(peakSelection, pipeline.selectionInput_);
  setInputValue(getMetaInformation(), pipeline.metaInformationInput_);
  setInputValue(getNormalization(), pipeline.normalizationInput_);
  setInputValue(regions, pipeline.regionsInput_);
  setInputValue(getResultName(), pipeline.saveNameInput_);
  setInputValue(getSnapshot()->getSpectraGroups(), pipeline.spectraGroupInput_);
  setInputValue(getStorage(), pipeline.storageInput_);
}

// Returns false only if the pipeline is not ready to execute. A run that yields no objects still
// returns true and leaves results as it was, so the return value does not tell whether peaks were
// found.
template <typename Pipeline>
bool findPeaksRun(Pipeline& pipeline, tavri::Callback& readiness, tavri::Callback& callback,
                  std::vector<std::shared_ptr<tavri::ms::StorageObject>>& results) {
  tavri::ms::pipeline::InputPort<std::vector<std::shared_ptr<tavri::ms::StorageObject>>> created;
  // The output is connected ahead of the run, so that the created objects have a port to arrive
  // in.
  tavri::ms::pipeline::connectPorts(pipeline.createdObjectsOutput_, created);
  if (!pipeline.canExecute(readiness)) return false;
  pipeline.run(callback);
  if (created.hasValue()) results = created.takeValue();
  return true;
}

void FindPeaksTask::run() {
  // Declared outside the branches, because each pipeline is destroyed at the end of its own branch
  // while the objects are needed after it.
  std::vector<std::shared_ptr<tavri::ms::StorageObject>> results;
  bool ran = false;
  if (spectrumMode == kFindPeaksAllSpectra) {
    tavri::ms::pipeline::findpeaks::FindPeaksIndividual pipeline;
    feed(pipeline);
    tavri::ms::pipeline::setInputValue(stride, pipeline.strideInput_);
    ran = findPeaksRun(pipeline, getQuietCallback(), callback, results);
  } else {
    tavri::ms::pipeline::findpeaks::FindPeaksMean pipeline;
    feed(pipeline);
    // Only the mean and skyline modes get here, so whatever is not skyline is mean.
    const auto mode = spectrumMode == kFindPeaksSkyline ? tavri::ms::pipeline::MeanSpectraIterator::Mode::SKYLINE
                                                        : tavri::ms::pipeline::MeanSpectraIterator::Mode::MEAN;
    tavri::ms::pipeline::setInputValue(mode, pipeline.spectrumModeInput_);
    ran = findPeaksRun(pipeline, getQuietCallback(), callback, results);
  }
  // The readiness check reported to the quiet callback, so this is the message the caller's
  // callback receives.
  if (!ran) {
    callback.error("Cannot execute find peaks");
    return;
  }
  setResults(std::move(results));
}

// What the dialog held at OK.
class FindPeaksInputs : public ModuleInputs {
public:
  std::vector<ChosenObject> regions;
  int spectrumMode = kFindPeaksAllSpectra;
  bool snr = false;
  std::string algorithmText;
  // From here on each number is paired with the text of its box. The algorithm gets the number,
  // and the record shows the value as the user saw it.
  int maxPeaks = 100;
  std::string maxPeaksText;
  double signalToNoise = 2.0;
  std::string signalToNoiseText;
  int smoothingWindow = 11;
  std::string smoothingWindowText;
  int backgroundWindow = 81;
  std::string backgroundWindowText;
  double quantile = 0.9;
  std::string quantileText;
  int stride = 16;
  std::string strideText;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override;
};

const char* findPeaksSpectrumModeText(int mode) {
  switch (mode) {
    case kFindPeaksMean: return "Mean";
    case kFindPeaksSkyline: return "Skyline";
    default: return "All spectra";
  }
}

ModuleTask* FindPeaksInputs::createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
  auto task = std::make_unique<FindPeaksTask>(storage);
  task->regions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, task->getSnapshot());

  tavri::ms::MetaInformation record;
  record.enterGroup("Tool");
  record.enterGroup("Parameters");
  record.setValue("Algorithm", algorithmText);
  // Only the parameters of the chosen algorithm are recorded, although the inputs hold those of
  // both.
  if (snr) {
    record.setValue("Signal to Noise ratio", signalToNoiseText);
    record.setValue("Smoothing Window", smoothingWindowText);
    record.setValue("Background Window", backgroundWindowText);
    record.setValue("Threshold Quantile", quantileText);
  } else {
    record.setValue("Max peaks per spectrum", maxPeaksText);
  }
  // Left out for mean and skyline, where the stride has no effect on the result.
  if (spectrumMode == kFindPeaksAllSpectra) record.setValue("Spectra stride", strideText);
  record.setValue("Spectrum mode", findPeaksSpectrumModeText(spectrumMode));
  record.leaveGroup();
  record.enterGroup("Input Data");
  record = ModuleBase::addRegionsToMetaInformation(record, task->regions, 1);
  record.leaveGroup();
  record.leaveGroup();
  // Both groups are closed by now, so this key stands beside "Tool" and not inside it.
  record.setValue("DataDescription", "Count");

  if (snr) {
    // The window sizes must not be negative: the conversion to an unsigned type would turn -1 into
    // a huge number. The ranges of the spin boxes have to ensure this.
    task->peakSelection = std::make_shared<tavri::ms::algorithms::PeakSelectionSNR>(
        signalToNoise, static_cast<std::uint64_t>(smoothingWindow), static_cast<std::uint64_t>(backgroundWindow), quantile);
  } else {
    // A width of 0: the pipeline estimates it and records it as "Sigma".
    task->peakSelection = std::make_shared<tavri::ms::algorithms::PeakSelectionOMP>(static_cast<std::uint64_t>(maxPeaks), 0.0);
  }
  task->setMetaInformation(record);
  task->stride = static_cast<std::uint64_t>(stride);
  task->spectrumMode = spectrumMode;
  return task.release();
}

}  // namespace

ModuleFindPeaks::ModuleFindPeaks(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModuleFindPeaks>()) {
  // No interval width enters the record or the task of this analysis, so the row is hidden.
  setIntervalWidthVisible(false);
  // The form's first parent lives only until the constructor ends, so its rows have to be moved
  // into the dialog before that.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, ui_->parameterRows);
  ui_->regionTree->setItemsRecursiveCheckable(false);
  // The rows are fixed by the form: row 0 must be the entry limited by a number of peaks, and row
  // 1 the signal-to-noise entry.
  ui_->algorithmBox->setItemData(0, 0);
  ui_->algorithmBox->setItemData(1, kFindPeaksSnrItem);
  // A switch between two buttons emits toggled twice, once for each. The slot reads the current
  // state afresh, so the second call changes nothing.
  for (QRadioButton* button : {ui_->allSpectraButton, ui_->meanSpectraButton, ui_->skylineSpectraButton}) {
    connect(button, &QRadioButton::toggled, this, &ModuleFindPeaks::onUsedSpectraChecked);
  }
  connect(ui_->algorithmBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &ModuleFindPeaks::onAlgorithmChanged);
  // Setting item data does not emit an index change, so the rows are shown or hidden by hand once.
  // It must follow the setItemData calls, as the slot reads that data.
  onAlgorithmChanged();
}

ModuleFindPeaks::~ModuleFindPeaks() = default;

void ModuleFindPeaks::onUsedSpectraChecked() { ui_->strideBox->setEnabled(ui_->allSpectraButton->isChecked()); }

void ModuleFindPeaks::onAlgorithmChanged() {
  // Without a current entry the data converts to 0, which shows the row for the number of peaks.
  const bool snr = ui_->algorithmBox->currentData().toInt() == kFindPeaksSnrItem;
  ui_->maxPeaksLabel->setVisible(!snr);
  ui_->maxPeaksBox->setVisible(!snr);
  // The list type is spelled out because labels and boxes are of different classes, and the
  // compiler could not deduce a common element type from them.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           ui_->snrLabel, ui_->snrBox, ui_->smoothingWindowLabel, ui_->smoothingWindowBox, ui_->backgroundWindowLabel,
           ui_->backgroundWindowBox, ui_->thresholdQuantileLabel, ui_->thresholdQuantileBox}) {
    widget->setVisible(snr);
  }
}

void ModuleFindPeaks::refreshInputs() { refreshRegionTree(*ui_->regionTree); }

bool ModuleFindPeaks::validate(tavri::Callback& reporter) {
  if (!validateCheckedRegions(*ui_->regionTree, reporter)) return false;
  const bool allSpectra = ui_->allSpectraButton->isChecked();
  // Two checked regions pass with all spectra but are refused for mean or skyline; a single region
  // passes in every mode.
  if (!allSpectra && ui_->regionTree->getCheckedRegions().size() > 1) {
    reporter.error(tr("The tool can only work on a single mean or skyline spectrum").toStdString());
    return false;
  }
  // The selection refuses it only when the task is built, in the library's words.
  if (ui_->algorithmBox->currentData().toInt() == kFindPeaksSnrItem && ui_->snrBox->value() <= 0.0) {
    reporter.error(tr("Signal-to-noise needs to be greater than 0.").toStdString());
    return false;
  }
  // Asked last, so the user has to answer only when the other checks have passed. Mean and skyline
  // skip the question whatever the size of the mass axis.
  if (allSpectra && model_->getSpectraGroupModel().getMassAxis().size() > kManyBins) {
    const auto answer = prompts().warning(
        this, tr("Warning"),
        tr("Picking peaks on all individual spectra with many data points takes very long. Do you want to proceed?"),
        QMessageBox::Yes | QMessageBox::No);
    // Anything but Yes counts as a refusal. The user made that choice, so the reporter is told
    // that validation has finished and no error is shown.
    if (answer != QMessageBox::Yes) {
      reporter.finished();
      return false;
    }
  }
  return true;
}

std::unique_ptr<ModuleInputs> ModuleFindPeaks::collectInputs() {
  auto inputs = std::make_unique<FindPeaksInputs>();
  inputs->regions = ChosenObject::of(ui_->regionTree->getCheckedRegions());
  // All spectra is the fallback when neither the mean nor the skyline button is checked.
  inputs->spectrumMode = ui_->meanSpectraButton->isChecked()      ? kFindPeaksMean
                         : ui_->skylineSpectraButton->isChecked() ? kFindPeaksSkyline
                                                                  : kFindPeaksAllSpectra;
  inputs->snr = ui_->algorithmBox->currentData().toInt() == kFindPeaksSnrItem;
  inputs->algorithmText = ui_->algorithmBox->currentText().toStdString();
  inputs->maxPeaks = ui_->maxPeaksBox->value();
  // text() includes a prefix or suffix set on the box, so it suits the record but should not be
  // parsed back into a number.
  inputs->maxPeaksText = ui_->maxPeaksBox->text().toStdString();
  inputs->signalToNoise = ui_->snrBox->value();
  inputs->signalToNoiseText = ui_->snrBox->text().toStdString();
  inputs->smoothingWindow = ui_->smoothingWindowBox->value();
  inputs->smoothingWindowText = ui_->smoothingWindowBox->text().toStdString();
  inputs->backgroundWindow = ui_->backgroundWindowBox->value();
  inputs->backgroundWindowText = ui_->backgroundWindowBox->text().toStdString();
  inputs->quantile = ui_->thresholdQuantileBox->value();
  inputs->quantileText = ui_->thresholdQuantileBox->text().toStdString();
  // Read even while the box is disabled; createTask and the task use the stride only where it
  // applies.
  inputs->stride = ui_->strideBox->value();
  inputs->strideText = ui_->strideBox->text().toStdString();
  return inputs;
}
