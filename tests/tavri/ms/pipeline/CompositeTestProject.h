#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/pipeline/CrossValidation.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/ProjectionSpectraIteratorProxy.h"
#include "tavri/ms/pipeline/Training.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

// The project and callbacks of the composite pipeline tests.
namespace tavri::test {

/// Spots on a raster of 8 × 4, 50 apart; ten bins at m/z 100 to 109.
constexpr std::uint64_t kHalvesWidth = 8;
constexpr std::uint64_t kHalvesHeight = 4;
constexpr std::uint64_t kHalvesSpots = kHalvesWidth * kHalvesHeight;

inline bool isLeftHalf(std::uint64_t spot) { return spot % kHalvesWidth < kHalvesWidth / 2; }

/// A baseline of 1 to 3 that changes from spot to spot; the left half has a peak of 100 more at
/// bin 2 (m/z 102), the right half at bin 6 (m/z 106).
inline float halvesIntensity(std::uint64_t bin, std::uint64_t spot) {
  const float peak = bin == (isLeftHalf(spot) ? 2U : 6U) ? 100.0F : 0.0F;
  return static_cast<float>(1 + (bin + spot) % 3) + peak;
}

inline std::vector<std::uint64_t> halfSpots(bool left) {
  std::vector<std::uint64_t> spots;
  for (std::uint64_t k = 0; k < kHalvesSpots; ++k) {
    if (isLeftHalf(k) == left) spots.push_back(k);
  }
  return spots;
}

/// One interval around each of the two peaks.
inline ms::MzRange::Range halvesPeakIntervals() {
  return {ms::MzRange::Interval(101.5, 102.5), ms::MzRange::Interval(105.5, 106.5)};
}

/// The project with the regions "Left" and "Right" and the normalization "Steps" (factors 1,
/// 1.25, 1.5, 1.75 repeating, target 2).
class HalvesProject {
public:
  HalvesProject() {
    std::vector<double> axis;
    for (int bin = 0; bin < 10; ++bin) axis.push_back(100 + bin);
    std::vector<std::vector<float>> spectra;
    std::vector<SpotPlace> places;
    std::vector<double> factors;
    for (std::uint64_t k = 0; k < kHalvesSpots; ++k) {
      std::vector<float> spectrum;
      for (std::uint64_t bin = 0; bin < 10; ++bin) spectrum.push_back(halvesIntensity(bin, k));
      spectra.push_back(spectrum);
      places.push_back({0, k % kHalvesWidth, k / kHalvesWidth});
      factors.push_back(1.0 + 0.25 * static_cast<double>(k % 4));
    }
    ms::TransformMatrix pitch;
    pitch(0, 0) = 50;
    pitch(1, 1) = 50;
    storage = buildProjectAt(dir.file("halves.tvl"), axis, spectra, places, {pitch});
    left = region("Left", halfSpots(true));
    right = region("Right", halfSpots(false));
    normalization = storage->addNormalization(ms::ObjectName("Steps"), factors, 2.0);
  }

  std::shared_ptr<ms::Region> region(const std::string& name, const std::vector<std::uint64_t>& spots) {
    return storage->addRegion(*storage->getRootRegion(), ms::ObjectName(name), spots, ms::PolygonSet());
  }

  /// Labels, component analyses, models and m/z ranges: what the analyses store.
  std::size_t resultCount() {
    return storage->getLabels().size() + storage->getComponentAnalyses().size() + storage->getLdaModels().size() +
           storage->getSvmModels().size() + storage->getStructuralSvmModels().size() + storage->getMzRanges().size();
  }

  TempDir dir;
  std::shared_ptr<ms::IStorage> storage;
  std::shared_ptr<ms::Region> left;
  std::shared_ptr<ms::Region> right;
  std::shared_ptr<ms::Normalization> normalization;
};

using CompositeRegions = std::vector<std::shared_ptr<ms::AbstractRegion>>;

/// What a training gets; by default the interval style on the two peaks with the project's
/// normalization and the maximum per interval, no cross-validation, saved as "T".
struct TrainingFeed {
  std::vector<CompositeRegions> trainingSet;
  std::shared_ptr<math::classification::ITrainer> trainer;
  ms::pipeline::CrossValidation::Mode cvMode = ms::pipeline::CrossValidation::Mode::NONE;
  std::optional<double> cvParameter;
  std::optional<std::string> stratifyAttribute;
  std::optional<ms::MetaInformation> metaInformation;
  std::optional<ms::MzRange::Range> intervals = halvesPeakIntervals();
  bool normalization = true;
  bool intervalProcessingMode = true;
  std::shared_ptr<ms::ComponentAnalysis> componentAnalysis;
  ms::pipeline::ProjectionSpectraIteratorProxy::Mode projectionMode = ms::pipeline::ProjectionSpectraIteratorProxy::Mode::NONE;
  std::string saveName = "T";
};

/// Feeds every input the feed names; the spectra group and both storages come from the project.
inline void feedTraining(ms::pipeline::Training& training, HalvesProject& project, const TrainingFeed& feed) {
  using ms::pipeline::setInputValue;
  setInputValue(project.storage, training.storageIn);
  setInputValue(project.storage->getSpectraGroups(), training.spectraGroupIn);
  setInputValue(feed.trainingSet, training.trainingSetIn);
  if (feed.intervals) setInputValue(*feed.intervals, training.intervalsIn);
  setInputValue(feed.saveName, training.saveNameIn);
  setInputValue(feed.trainer, training.trainerIn);
  setInputValue(feed.cvMode, training.cvModeIn);
  if (feed.cvParameter) setInputValue(*feed.cvParameter, training.cvParameterIn);
  setInputValue(std::shared_ptr<math::scaling::IScaling>(std::make_shared<math::scaling::UnitVarianceScaling>()),
                training.scalingIn);
  if (feed.stratifyAttribute) setInputValue(*feed.stratifyAttribute, training.stratifyAttributeIn);
  if (feed.metaInformation) setInputValue(*feed.metaInformation, training.metaInformationIn);
  setInputValue(project.storage, training.resultStorageIn);
  setInputValue(feed.projectionMode, training.projectionModeIn);
  if (feed.componentAnalysis) setInputValue(feed.componentAnalysis, training.componentAnalysisIn);
  if (feed.normalization) setInputValue(project.normalization, training.normalizationIn);
  if (feed.intervalProcessingMode) {
    setInputValue(ms::pipeline::IntervalProcessingMode::MAXIMUM, training.intervalProcessingModeIn);
  }
}

/// The model of a training on Left (class 0) and Right (class 1) with the trainer, or null.
inline std::shared_ptr<ms::StorageObject> trainHalves(HalvesProject& project,
                                                       std::shared_ptr<math::classification::ITrainer> trainer,
                                                       const std::string& saveName = "T") {
  ms::pipeline::Training training;
  TrainingFeed feed;
  feed.trainingSet = {{project.left}, {project.right}};
  feed.trainer = std::move(trainer);
  feed.saveName = saveName;
  feedTraining(training, project, feed);
  ms::pipeline::InputPort<std::shared_ptr<ms::StorageObject>> model;
  ms::pipeline::connectPorts(training.modelOut, model);
  NoCallback callback;
  training.run(callback);
  return model.hasValue() ? *model.get() : nullptr;
}

/// Also watches one input port at every report: which object it held then, so a test sees when
/// a value arrived and whether another one replaced it. Cancels the run at the first progress
/// report when asked to.
template <typename T>
class PortWatchLog : public RecordingCallback {
public:
  explicit PortWatchLog(const ms::pipeline::InputPort<T>& port, bool cancelOnProgress = false) : port_(port) {
    setRule([this, cancelOnProgress](const Report& report) {
      if (!report.isQuestion()) look();
      return cancelOnProgress && report.kind == Kind::Progress;
    });
    setStayCancelled(true);
  }

  /// The distinct objects the port held, in order.
  std::vector<const T*> held() const { return held_; }
  /// The report after which the port held its first value, or -1.
  long firstReportHolding() const { return first_; }
  /// The position of a report in events_, or -1.
  long positionOf(const std::string& event) const {
    const auto it = std::find(events_.begin(), events_.end(), event);
    return it == events_.end() ? -1 : static_cast<long>(it - events_.begin());
  }

private:
  void look() {
    const T* value = port_.get();
    if (value == nullptr) return;
    if (held_.empty() || held_.back() != value) held_.push_back(value);
    if (first_ < 0) first_ = static_cast<long>(events_.size()) - 1;
  }

  const ms::pipeline::InputPort<T>& port_;
  std::vector<const T*> held_;
  long first_ = -1;
};

}  // namespace tavri::test
