#include "tavri/ms/tools/PipelineClassification.h"

#include <boost/numeric/interval.hpp>

#include <cmath>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ForwardStepCallback.h"
#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/scaling/IScaling.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/algorithms/DeterminePeakIndices.h"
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

std::shared_ptr<SpectraGroup> PipelineClassification::getSpectraGroup() const {
  return trainingGroups_.at(0).at(0)->getStorage()->getSpectraGroups();
}

std::string PipelineClassification::getClassName(std::size_t group) const {
  MetaInformation information = metaInformation_;
  information.setPath("");
  return information.getValue("NameOfClass" + std::to_string(group));
}

MzRange::Range PipelineClassification::findColocalizedPeaks(Callback& callback) {
  const auto spectraGroup = getSpectraGroup();
  const std::size_t groups = trainingGroups_.size();
  callback.status(0, groups + 1, "Creating PeakList");
  ForwardStepCallback forward(callback, groups + 1, 0);
  Regions all;
  for (const auto& group : trainingGroups_) all.insert(all.end(), group.begin(), group.end());
  std::set<std::uint64_t> selected;
  for (std::size_t i = 0; i < groups; ++i) {
    SpotList classSpots;
    for (const auto& region : trainingGroups_[i]) classSpots.add(region->getSpots().toVector());
    ToolCorrelation correlation(storage_, spectraGroup, normalization_, all, classSpots, intervalWidth_,
                                intervalProcessingMode_,
                                name_ + "-Training-Peaks colocalized [" + getClassName(i) + "]", {});
    correlation.setMetaInformation(metaInformation_);
    if (!correlation.run(forward) || forward.progress(99)) return {};
    const auto result = std::dynamic_pointer_cast<CorrelationMzRange>(correlation.getCreatedObjects().front());
    std::vector<double> scores = result->getValues();
    for (double& score : scores) score = std::abs(score);
    const auto indices = selectPeakIndices(trainingGroups_[i], scores, 0.4);
    selected.insert(indices.begin(), indices.end());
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

std::set<std::uint64_t> PipelineClassification::selectPeakIndices(const Regions& regions,
                                                                  const std::vector<double>& scores,
                                                                  double threshold) const {
  algorithms::DeterminePeakIndices peaks(getSpectraGroup(), normalization_);
  peaks.setMaxPeaks(maxPeaksPerClass_);
  peaks.setThreshold(threshold);
  return peaks.determine(regions, scores);
}

MzRange::Range PipelineClassification::storePeakList(const std::set<std::uint64_t>& indices) {
  const auto peakList = storage_->addPeakList(*getSpectraGroup()->getGlobalMassAxis(),
                                              std::vector<std::uint64_t>(indices.begin(), indices.end()),
                                              ObjectName(name_ + "-Training-Peaks"));
  addCreatedObject(peakList);
  return peakList->getIntervals();
}

}  // namespace tavri::ms::tools
