/*
 * Trains a classifier on groups of regions and, when asked, validates it and classifies further
 * regions with it. run gets its m/z intervals from findTrainingIntervals, which returns the given
 * ones or lets a correlation or ROC tool score the bins per class; selectPeakIndices then picks
 * peaks and storePeakList merges them. The intervals go to train, whose model feeds the Validate
 * and Classify composites. The spectra group comes from the storage of the first training region,
 * while results are written to storage_.
 */
#include "tavri/ms/tools/PipelineClassification.h"

#include <boost/numeric/interval.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ForwardStepCallback.h"
#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/scaling/IScaling.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/algorithms/DeterminePeakIndices.h"
#include "tavri/ms/pipeline/Classify.h"
#include "tavri/ms/pipeline/CrossValidation.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/ProjectionSpectraIteratorProxy.h"
#include "tavri/ms/pipeline/Training.h"
#include "tavri/ms/pipeline/Validate.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tavri/ms/tools/ToolCorrelation.h"
#include "tavri/ms/tools/ToolRoc.h"

namespace tavri::ms::tools {

PipelineClassification::PipelineClassification(
    std::shared_ptr<IStorage> storage, std::shared_ptr<Normalization> normalization, std::int32_t findPeakMethod,
    MzRange::Range intervals, Groups trainingGroups, Groups validationGroups, Regions classificationRegions,
    std::shared_ptr<math::classification::ITrainer> trainer, std::int32_t crossValidationMode,
    double crossValidationParameter, Quantity intervalWidth, pipeline::IntervalProcessingMode intervalProcessingMode,
    std::uint64_t maxPeaksPerClass, std::shared_ptr<math::scaling::IScaling> scaling, std::string name)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      normalization_(std::move(normalization)),
      findPeakMethod_(findPeakMethod),
      intervals_(std::move(intervals)),
      trainingGroups_(std::move(trainingGroups)),
      validationGroups_(std::move(validationGroups)),
      classificationRegions_(std::move(classificationRegions)),
      trainer_(std::move(trainer)),
      crossValidationMode_(crossValidationMode),
      crossValidationParameter_(crossValidationParameter),
      intervalWidth_(intervalWidth),
      intervalProcessingMode_(intervalProcessingMode),
      maxPeaksPerClass_(maxPeaksPerClass),
      scaling_(std::move(scaling)) {}

PipelineClassification::~PipelineClassification() = default;

namespace {

using PipelineClassificationObjects = std::vector<std::shared_ptr<StorageObject>>;
constexpr std::uint64_t kPipelineClassificationSteps = 5;

// Runs a fed composite and appends what it stored to the list; false when it failed or the
// run was cancelled. The composites tag their results with the tool's entries and their own,
// so the objects are listed as they are.
template <typename Composite>
bool pipelineClassificationRun(Composite& composite, Callback& callback, PipelineClassificationObjects& list) {
  pipeline::InputPort<PipelineClassificationObjects> created;
  // The port has to be connected before the composite runs, so that the object list has somewhere
  // to arrive. A composite that delivers no list still counts as successful as long as the
  // callback shows no error or cancellation.
  pipeline::connectPorts(composite.objectsOut, created);
  composite.run(callback);
  if (callback.hasError() || callback.isCancelled()) return false;
  if (created.hasValue()) list.insert(list.end(), created.get()->begin(), created.get()->end());
  return true;
}

}  // namespace

bool PipelineClassification::run(Callback& callback) {
  if (trainingGroups_.size() < 2) return fail(callback, "Specify at least two training groups");
  // Groups are paired by index, so the counts must match even when validation is to be skipped:
  // three training groups then need three validation groups, the first of them empty.
  if (validationGroups_.size() != trainingGroups_.size()) {
    return fail(callback, "Specify for each trainig group one validation group");
  }
  if (!scaling_) return fail(callback, "Scaling is a nullptr");

  callback.status(0, kPipelineClassificationSteps, "Find Peaks");
  // Maps the progress of each stage into one of the run's steps. nextStep must be called once per
  // stage, which is why the skip branches below call it too.
  ForwardStepCallback forward(callback, kPipelineClassificationSteps, 0);
  // A failed or cancelled peak search and an unknown method leave no intervals.
  const MzRange::Range intervals = findTrainingIntervals(callback, forward);
  // Applies to LDA trainers alone; for another trainer, or a null one, the cast gives null and the
  // check is passed over. With 100 spots, 100 intervals pass and 101 fail. An empty interval list
  // passes as well, since 0 is not greater than the spot count, and is caught by the next check.
  if (std::dynamic_pointer_cast<math::classification::LDATrainer>(trainer_)) {
    SpotList spots;
    for (const auto& group : trainingGroups_) {
      for (const auto& region : group) spots.add(region->getSpots().toVector());
    }
    if (intervals.size() > spots.size()) {
      return fail(callback, "The LDA training needs more spectra (" + std::to_string(spots.size()) +
                                " selected) than m/z intervals (" + std::to_string(intervals.size()) + " selected)");
    }
  }
  if (intervals.empty()) {
    callback.warning("The resulting peaklist for the training is empty");
    return false;
  }

  forward.nextStep("Training...");
  const std::shared_ptr<StorageObject> model = train(intervals, forward);
  // The objects that the peak search and the training have already listed stay in createdObjects_.
  if (!model) return false;
  // The same spectra group that train reads, so validation and classification work on the data
  // source the model was built from.
  const std::shared_ptr<SpectraGroup> spectraGroup = getSpectraGroup();

  // Only the first group decides. When it has regions, all validation groups are passed on,
  // including later ones that may be empty.
  if (validationGroups_.front().empty()) {
    forward.nextStep("Skip validation");
  } else {
    forward.nextStep("Validation...");
    pipeline::Validate validation;
    pipeline::setInputValue(spectraGroup, validation.spectraGroupIn);
    pipeline::setInputValue(validationGroups_, validation.validationSetIn);
    pipeline::setInputValue(name_ + "-Validation", validation.saveNameIn);
    pipeline::setInputValue(metaInformation_, validation.metaInformationIn);
    pipeline::setInputValue(model, validation.modelIn);
    pipeline::setInputValue(storage_, validation.resultStorageIn);
    if (!pipelineClassificationRun(validation, forward, createdObjects_)) return false;
  }

  if (classificationRegions_.empty()) {
    forward.nextStep("Skip classification... ");
  } else {
    forward.nextStep("Classification...");
    pipeline::Classify classification;
    pipeline::setInputValue(spectraGroup, classification.spectraGroupIn);
    pipeline::setInputValue(classificationRegions_, classification.regionsIn);
    pipeline::setInputValue(name_ + "-Classification", classification.saveNameIn);
    pipeline::setInputValue(storage_, classification.resultStorageIn);
    pipeline::setInputValue(model, classification.modelIn);
    pipeline::setInputValue(metaInformation_, classification.metaInformationIn);
    if (!pipelineClassificationRun(classification, forward, createdObjects_)) return false;
  }
  // Reached only when no stage failed; the earlier returns of false neither flush nor report
  // finished.
  return finishRun(*storage_, callback);
}

MzRange::Range PipelineClassification::findTrainingIntervals(Callback& callback, Callback& forward) {
  MzRange::Range intervals;
  // Methods 0 and 1 leave the switch and have their intervals normalised below. Method 2 returns
  // the caller's intervals untouched, so intervalWidth_ has no effect on them here.
  switch (findPeakMethod_) {
    case 0:
      intervals = findColocalizedPeaks(forward);
      break;
    case 1:
      intervals = findDiscriminativePeaks(forward);
      break;
    case 2:
      return intervals_;
    default:
      callback.error("Unknown Find-Peak method.");
      return intervals;
  }
  // Brings the stored peak list's intervals to the configured width, with splitting of overlaps
  // fixed to on. After a stopped search the range is simply empty.
  normalizeIntervals(intervals, intervalWidth_, true);
  return intervals;
}

std::shared_ptr<StorageObject> PipelineClassification::train(const MzRange::Range& intervals, Callback& forward) {
  // Requires a region in the first training group. Its storage supplies the spectra, whereas
  // resultStorageIn below receives storage_, so the two may be different projects.
  const std::shared_ptr<IStorage> regionStorage = trainingGroups_.front().front()->getStorage();
  pipeline::Training training;
  pipeline::setInputValue(regionStorage, training.storageIn);
  pipeline::setInputValue(regionStorage->getSpectraGroups(), training.spectraGroupIn);
  pipeline::setInputValue(trainingGroups_, training.trainingSetIn);
  pipeline::setInputValue(intervals, training.intervalsIn);
  pipeline::setInputValue(name_ + "-Training", training.saveNameIn);
  pipeline::setInputValue(trainer_, training.trainerIn);
  // The cast does not check the number, so crossValidationMode_ must already be a value of Mode.
  pipeline::setInputValue(static_cast<pipeline::CrossValidation::Mode>(crossValidationMode_), training.cvModeIn);
  pipeline::setInputValue(crossValidationParameter_, training.cvParameterIn);
  pipeline::setInputValue(scaling_, training.scalingIn);
  pipeline::setInputValue(metaInformation_, training.metaInformationIn);
  pipeline::setInputValue(pipeline::ProjectionSpectraIteratorProxy::Mode::NONE, training.projectionModeIn);
  pipeline::setInputValue(storage_, training.resultStorageIn);
  pipeline::setInputValue(normalization_, training.normalizationIn);
  pipeline::setInputValue(intervalProcessingMode_, training.intervalProcessingModeIn);
  pipeline::InputPort<std::shared_ptr<StorageObject>> model;
  // Connected before the run, like the object list. A training that finishes without delivering a
  // model is treated as failed below, which keeps the dereference of the port valid.
  pipeline::connectPorts(training.modelOut, model);
  if (!pipelineClassificationRun(training, forward, createdObjects_) || !model.hasValue()) return nullptr;
  return *model.get();
}

std::shared_ptr<SpectraGroup> PipelineClassification::getSpectraGroup() const {
  // at() throws std::out_of_range if there is no training group or the first one is empty.
  return trainingGroups_.at(0).at(0)->getStorage()->getSpectraGroups();
}

std::string PipelineClassification::getClassName(std::size_t group) const {
  // Works on a copy, because resetting the path would otherwise change the meta-information that
  // is later written to results. Group 0 is looked up as "NameOfClass0".
  MetaInformation information = metaInformation_;
  information.setPath("");
  return information.getValue("NameOfClass" + std::to_string(group));
}

MzRange::Range PipelineClassification::findColocalizedPeaks(Callback& callback) {
  const auto spectraGroup = getSpectraGroup();
  const std::size_t groups = trainingGroups_.size();
  // One step per class and one for storing the peak list, so three classes give four steps.
  callback.status(0, groups + 1, "Creating PeakList");
  ForwardStepCallback forward(callback, groups + 1, 0);
  Regions all;
  for (const auto& group : trainingGroups_) all.insert(all.end(), group.begin(), group.end());
  // The set merges the classes: a bin chosen for two of them is kept once, and the bins come out
  // in ascending order.
  std::set<std::uint64_t> selected;
  for (std::size_t i = 0; i < groups; ++i) {
    // The spots of this class mark membership, while the correlation itself runs over the regions
    // of all classes; that contrast is what gives a bin its score.
    SpotList classSpots;
    for (const auto& region : trainingGroups_[i]) classSpots.add(region->getSpots().toVector());
    ToolCorrelation correlation(storage_, spectraGroup, normalization_, all, classSpots, intervalWidth_,
                                intervalProcessingMode_,
                                name_ + "-Training-Peaks colocalized [" + getClassName(i) + "]", {});
    correlation.setMetaInformation(metaInformation_);
    // A true answer from progress is taken as a request to stop. The empty range makes run end
    // before training.
    if (!correlation.run(forward) || forward.progress(99)) return {};
    const auto result = std::dynamic_pointer_cast<CorrelationMzRange>(correlation.getCreatedObjects().front());
    std::vector<double> scores = result->getValues();
    // Makes a strong negative correlation count like a positive one: -0.5 becomes 0.5 and exceeds
    // 0.4, while -0.3 becomes 0.3 and does not.
    for (double& score : scores) score = std::abs(score);
    const auto indices = selectPeakIndices(trainingGroups_[i], scores, 0.4);
    selected.insert(indices.begin(), indices.end());
    // Pushed directly, not through addCreatedObject, because the correlation tool was itself given
    // metaInformation_.
    createdObjects_.push_back(result);
    forward.nextStep("");
  }
  return storePeakList(selected);
}

MzRange::Range PipelineClassification::findDiscriminativePeaks(Callback& callback) {
  const auto spectraGroup = getSpectraGroup();
  const std::size_t groups = trainingGroups_.size();
  callback.status(0, groups + 1, "Creating PeakList");
  ForwardStepCallback forward(callback, groups + 1, 0);
  std::set<std::uint64_t> selected;
  for (std::size_t n = 0; n < groups; ++n) {
    // A group with the very same regions as this one is this class too.
    Regions others;
    // Groups are compared element by element on their region pointers, so the same regions in
    // another order are treated as a different class.
    for (const auto& group : trainingGroups_) {
      if (group != trainingGroups_[n]) others.insert(others.end(), group.begin(), group.end());
    }
    ToolRoc roc(storage_, spectraGroup, normalization_, trainingGroups_[n], others, intervalWidth_,
                intervalProcessingMode_, name_ + "-Training-Peaks discriminative [" + getClassName(n) + "]", 0, {});
    roc.setUseRandomSubset(0);
    roc.setMetaInformation(metaInformation_);
    if (!roc.run(forward) || forward.progress(99)) return {};
    const auto result = roc.getResult();
    std::vector<double> scores = result->getValues();
    // An area of 0.5 means no separation, and the distance from it counts in both directions: 0.35
    // and 0.65 both score 0.15 and exceed 0.1, while 0.55 scores 0.05. Swapping two classes turns
    // an area a into 1 - a, which has the same score.
    for (double& score : scores) score = std::abs(score - 0.5);
    const auto indices = selectPeakIndices(trainingGroups_[n], scores, 0.1);
    selected.insert(indices.begin(), indices.end());
    createdObjects_.push_back(result);
    // Two classes are told apart by the first one's curve alone.
    if (groups == 2) break;
    forward.nextStep("");
  }
  return storePeakList(selected);
}

// The peak limit holds for one call, that is for one class. With a limit of 100 and three classes,
// the merged set can reach 300 bins.
std::set<std::uint64_t> PipelineClassification::selectPeakIndices(const Regions& regions,
                                                                  const std::vector<double>& scores,
                                                                  double threshold) const {
  algorithms::DeterminePeakIndices peaks(getSpectraGroup(), normalization_);
  peaks.setMaxPeaks(maxPeaksPerClass_);
  peaks.setThreshold(threshold);
  return peaks.determine(regions, scores);
}

MzRange::Range PipelineClassification::storePeakList(const std::set<std::uint64_t>& indices) {
  // The indices refer to bins of the global mass axis, so the axis passed here must come from the
  // same spectra group that the scores were computed on.
  const auto peakList = storage_->addPeakList(*getSpectraGroup()->getGlobalMassAxis(),
                                              std::vector<std::uint64_t>(indices.begin(), indices.end()),
                                              ObjectName(name_ + "-Training-Peaks"));
  // Goes through addCreatedObject because addPeakList is not given the meta-information.
  addCreatedObject(peakList);
  return peakList->getIntervals();
}

}  // namespace tavri::ms::tools
