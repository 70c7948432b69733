#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/tools/ITool.h"

namespace tavri::math::classification {
class ITrainer;
}  // namespace tavri::math::classification

namespace tavri::math::scaling {
class IScaling;
}  // namespace tavri::math::scaling

namespace tavri::ms {
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Builds a classification model from training regions in one run: it chooses the m/z
/// intervals to train on (training peak lists found in the data, or the given intervals), then
/// trains, validates and classifies. Class i is training group i; its name is the tool's meta
/// value "NameOfClass" + i (empty when missing).
class PipelineClassification : public ITool {
 public:
  using Regions = std::vector<std::shared_ptr<AbstractRegion>>;
  using Groups = std::vector<Regions>;

  /// Find-peak method 0 finds colocalized training peaks, 1 discriminative ones, 2 uses the
  /// given intervals. The constructor only keeps its arguments.
  PipelineClassification(std::shared_ptr<IStorage> storage, std::shared_ptr<Normalization> normalization,
                         std::int32_t findPeakMethod, MzRange::Range intervals, Groups trainingGroups,
                         Groups validationGroups, Regions classificationRegions,
                         std::shared_ptr<math::classification::ITrainer> trainer, std::int32_t crossValidationMode,
                         double crossValidationParameter, Quantity intervalWidth,
                         pipeline::IntervalProcessingMode intervalProcessingMode, std::uint64_t maxPeaksPerClass,
                         std::shared_ptr<math::scaling::IScaling> scaling, std::string name);
  ~PipelineClassification() override;

  /// Checks the groups and the scaling, finds the training intervals, then trains (name +
  /// "-Training"), validates on the validation groups unless the first one is empty (name +
  /// "-Validation") and classifies the classification regions when there are any (name +
  /// "-Classification"). An LDA needs at least as many distinct training spots as intervals;
  /// no intervals is the warning "The resulting peaklist for the training is empty" and false.
  /// What the steps stored before a failure stays, in the project and in the created objects.
  bool run(Callback& callback) override;

  /// For every class the bins whose intensity correlates with membership in it (|r| above 0.4),
  /// kept as name + "-Training-Peaks colocalized [" + class + "]"; the union of the peaks is
  /// stored as the peak list name + "-Training-Peaks" and its intervals returned. Empty, with
  /// no peak list, when a class's correlation fails or the run is cancelled.
  MzRange::Range findColocalizedPeaks(Callback& callback);
  /// The same with the area under the ROC curve of each class against the others (distance
  /// from 0.5 above 0.1), kept as name + "-Training-Peaks discriminative [" + class + "]";
  /// with two classes only the first one's.
  MzRange::Range findDiscriminativePeaks(Callback& callback);
  /// The local maxima of the regions' mean spectrum whose score (one per mass-axis bin) is
  /// above the threshold, at most the maximal number of peaks per class.
  std::set<std::uint64_t> selectPeakIndices(const Regions& regions, const std::vector<double>& scores,
                                            double threshold) const;

 protected:
  std::shared_ptr<SpectraGroup> getSpectraGroup() const;
  std::string getClassName(std::size_t group) const;
  // Stores the selected bins as the training peak list; its intervals.
  MzRange::Range storePeakList(const std::set<std::uint64_t>& indices);
  // The intervals found by the find-peak method, or those given; none for an unknown method.
  MzRange::Range findTrainingIntervals(Callback& callback, Callback& forward);
  // The training's model, or null when it failed or was cancelled.
  std::shared_ptr<StorageObject> train(const MzRange::Range& intervals, Callback& forward);

  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<Normalization> normalization_;
  std::int32_t findPeakMethod_;
  MzRange::Range intervals_;
  Groups trainingGroups_;
  Groups validationGroups_;
  Regions classificationRegions_;
  std::shared_ptr<math::classification::ITrainer> trainer_;
  std::int32_t crossValidationMode_;
  double crossValidationParameter_;
  Quantity intervalWidth_;
  pipeline::IntervalProcessingMode intervalProcessingMode_;
  std::uint64_t maxPeaksPerClass_;
  std::shared_ptr<math::scaling::IScaling> scaling_;
};

}  // namespace tavri::ms::tools
