/*
 * Segments regions in one run by chaining three stages: finding peaks, aligning them, and
 * clustering the spectra over the aligned intervals. Each stage feeds the next: the found
 * intervals go to ToolPeakAlignment, and its result, normalised with intervalWidth_, goes to
 * ToolSegmentation. One ForwardCallback serves the three stages, and its offset is moved on
 * between them to keep progress on a single scale. The results are listed only after the last
 * stage, so an early return adds nothing to createdObjects_.
 */
#include "tavri/ms/tools/PipelineSegmentation.h"

#include <boost/numeric/interval.hpp>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/ForwardCallback.h"
#include "tavri/NoCallback.h"
#include "tavri/math/clustering/Bisecting.h"
#include "tavri/math/clustering/Kmeans.h"
#include "tavri/math/metrics/CorrelationDistance.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/findpeaks/FindPeaksIndividual.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tavri/ms/tools/ToolPeakAlignment.h"
#include "tavri/ms/tools/ToolSegmentation.h"

namespace tavri::ms::tools {

namespace {

// Peak finding starts at step 0, alignment at 4 and segmentation at 6, which leaves 11 of the 17
// steps to the segmentation.
constexpr std::int32_t kPipelineSegmentationSteps = 17;

}  // namespace

PipelineSegmentation::PipelineSegmentation(std::shared_ptr<IStorage> storage, std::shared_ptr<Normalization> normalization,
                                           std::vector<std::shared_ptr<AbstractRegion>> regions, std::string name,
                                           Quantity intervalWidth, std::int32_t splitOverlappingIntervals,
                                           pipeline::IntervalProcessingMode intervalProcessingMode,
                                           pipeline::SmoothingStrength smoothingStrength)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      normalization_(std::move(normalization)),
      regions_(std::move(regions)),
      intervalWidth_(intervalWidth),
      splitOverlappingIntervals_(splitOverlappingIntervals),
      intervalProcessingMode_(intervalProcessingMode),
      smoothingStrength_(smoothingStrength) {}

bool PipelineSegmentation::run(Callback& callback) {
  // The spectra come from the project of the first region.
  if (regions_.empty()) return fail(callback, "No regions to segment");
  // Only the first region is checked, because only it is dereferenced here; the stages receive the
  // list as it is.
  TAVRI_ASSERT_NOT_NULL(regions_.front());
  TAVRI_ASSERT_NOT_NULL(storage_);
  const std::shared_ptr<IStorage> regionStorage = regions_.front()->getStorage();
  TAVRI_ASSERT_NOT_NULL(regionStorage);
  const std::shared_ptr<SpectraGroup> spectraGroup = regionStorage->getSpectraGroups();
  ForwardCallback forward(callback, kPipelineSegmentationSteps, 0);

  callback.status(0, kPipelineSegmentationSteps, "Running peak selection");
  pipeline::findpeaks::FindPeaksIndividual peakFinding;
  pipeline::setInputValue(spectraGroup, peakFinding.spectraGroupInput_);
  pipeline::setInputValue(normalization_, peakFinding.normalizationInput_);
  pipeline::setInputValue(regions_, peakFinding.regionsInput_);
  pipeline::setInputValue(name_ + "-Peaks", peakFinding.saveNameInput_);
  pipeline::setInputValue(std::shared_ptr<algorithms::IPeakSelection>(
                              std::make_shared<algorithms::PeakSelectionOMP>(100, 0.0)),
                          peakFinding.selectionInput_);
  pipeline::setInputValue(std::uint64_t{16}, peakFinding.strideInput_);
  pipeline::setInputValue(metaInformation_, peakFinding.metaInformationInput_);
  pipeline::setInputValue(storage_, peakFinding.storageInput_);
  pipeline::InputPort<std::shared_ptr<MzRange>> peaksPort;
  // Has to be connected before the run, or the found range would have no port to arrive in.
  pipeline::connectPorts(peakFinding.rangeOutput_, peaksPort);
  peakFinding.run(forward);
  // A search that ends without an error but delivers no range also stops here, which keeps the
  // dereference below valid.
  if (forward.hasError() || forward.isCancelled() || !peaksPort.hasValue()) return false;
  const std::shared_ptr<MzRange> peaks = *peaksPort.get();

  callback.status(4, kPipelineSegmentationSteps, "Running peak alignment");
  // Must precede the alignment's run, or its progress would count from step 0 again.
  forward.setStepOffset(4);
  // Aligns over the root region of storage_, whereas the other two stages work on regions_.
  ToolPeakAlignment alignment(storage_, spectraGroup, normalization_, storage_->getRootRegion(), peaks->getIntervals(),
                              name_ + "-Aligned-Peaks", 0, 0);
  alignment.setMetaInformation(metaInformation_);
  if (!alignment.run(forward) || callback.progress(99) || callback.isCancelled()) return false;
  // Relies on the alignment listing its peak result first. An object that is not an MzRange makes
  // the cast null and trips the assertion.
  const auto aligned = std::dynamic_pointer_cast<MzRange>(alignment.getCreatedObjects().front());
  TAVRI_ASSERT_NOT_NULL(aligned);
  MzRange::Range intervals = aligned->getIntervals();
  // Changes the local copy only, so the stored aligned peaks keep their own intervals. Splitting
  // is off for 0 and on for any other value.
  normalizeIntervals(intervals, intervalWidth_, splitOverlappingIntervals_ != 0);

  forward.setStepOffset(6);
  // Declared before the clusterers and the tool, so it is destroyed after them and the address
  // handed out below stays valid during the run.
  NoCallback quiet;
  const auto metric = std::make_shared<math::metrics::CorrelationDistance>();
  // Created with 2 because the bisecting clusterer built on it divides a cluster into two at a
  // time. Both share one metric object and so measure distance the same way.
  const auto kmeans = std::make_shared<math::clustering::Kmeans>(2, metric, &quiet);
  kmeans->setMaxIterations(1000);
  const auto bisecting = std::make_shared<math::clustering::Bisecting>(kmeans, metric, &quiet);
  ToolSegmentation segmentation(storage_, spectraGroup, normalization_, regions_, intervals,
                                name_ + "-Segmentation Map", bisecting, intervalProcessingMode_,
                                ToolSegmentation::kSpectraOfSpots, smoothingStrength_);
  segmentation.setMetaInformation(metaInformation_);
  if (!segmentation.run(forward) || callback.isCancelled()) return false;

  // Lists the results in stage order. They are pushed directly because each stage was given
  // metaInformation_ itself.
  createdObjects_.push_back(peaks);
  createdObjects_.push_back(aligned);
  createdObjects_.push_back(segmentation.getResult());
  return finishRun(*storage_, callback);
}

}  // namespace tavri::ms::tools
