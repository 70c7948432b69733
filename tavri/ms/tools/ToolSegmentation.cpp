/*
 * Groups spots into classes by clustering and stores the result as labels. run builds one
 * observation per spot through loadSpotGraph, or one per region from its mean or skyline spectrum,
 * hands them to the clustering and turns its merge list or labels into a stored object.
 * Observations are tied to their origin by index alone: observation k is spot k of the list, or
 * region k. The two public constructors record the kind of clustering in hierarchical_, and run
 * relies on that flag for its downcasts.
 */
#include "tavri/ms/tools/ToolSegmentation.h"

#include <algorithm>
#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <string>
#include <unordered_map>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ForwardCallback.h"
#include "tavri/math/clustering/GenericClusterableAdapter.h"
#include "tavri/math/clustering/IHierarchicalClustering.h"
#include "tavri/math/clustering/IPartitionalClustering.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/ClusteringTree.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/computeIntervalIntensities.h"
#include "tavri/ms/tools/loadSpotGraph.h"

namespace tavri::ms::tools {

namespace {

constexpr std::int32_t kToolSegmentationLastStep = 11;

using ToolSegmentationObservations = std::vector<boost::numeric::ublas::vector<double>>;

// Hands the clustering a callback for its run only: the caller's clustering must not keep a
// pointer to a callback of ours.
class ToolSegmentationClusteringCallback {
public:
  // Sends the clustering's reports on under step 10 of 11. The clustering receives the address of
  // forward_, so this object must stay in place, which is why copying is deleted.
  ToolSegmentationClusteringCallback(math::clustering::IClustering& clustering, Callback& callback)
      : clustering_(clustering), forward_(callback, kToolSegmentationLastStep, 10) {
    clustering_.setCallback(&forward_);
  }
  // Also runs when the clustering throws, so no pointer to the destroyed forward_ remains in it.
  ~ToolSegmentationClusteringCallback() { clustering_.setCallback(nullptr); }
  ToolSegmentationClusteringCallback(const ToolSegmentationClusteringCallback&) = delete;
  ToolSegmentationClusteringCallback& operator=(const ToolSegmentationClusteringCallback&) = delete;

private:
  math::clustering::IClustering& clustering_;
  ForwardCallback forward_;
};

}  // namespace

ToolSegmentation::ToolSegmentation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                                   std::shared_ptr<Normalization> normalization,
                                   std::vector<std::shared_ptr<AbstractRegion>> regions, MzRange::Range intervals,
                                   std::string name,
                                   std::shared_ptr<math::clustering::IHierarchicalClustering> clustering,
                                   pipeline::IntervalProcessingMode intervalProcessingMode, std::int32_t dataSource,
                                   pipeline::SmoothingStrength smoothingStrength)
    : ToolSegmentation(std::move(storage), std::move(spectraGroup), std::move(normalization), std::move(regions),
                       std::move(intervals), std::move(name), std::move(clustering), true, intervalProcessingMode,
                       dataSource, smoothingStrength) {}

ToolSegmentation::ToolSegmentation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                                   std::shared_ptr<Normalization> normalization,
                                   std::vector<std::shared_ptr<AbstractRegion>> regions, MzRange::Range intervals,
                                   std::string name,
                                   std::shared_ptr<math::clustering::IPartitionalClustering> clustering,
                                   pipeline::IntervalProcessingMode intervalProcessingMode, std::int32_t dataSource,
                                   pipeline::SmoothingStrength smoothingStrength)
    : ToolSegmentation(std::move(storage), std::move(spectraGroup), std::move(normalization), std::move(regions),
                       std::move(intervals), std::move(name), std::move(clustering), false, intervalProcessingMode,
                       dataSource, smoothingStrength) {}

// Receives the clustering as the common base type, so hierarchical must match its real type; run
// casts with static_pointer_cast, which checks nothing.
ToolSegmentation::ToolSegmentation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                                   std::shared_ptr<Normalization> normalization,
                                   std::vector<std::shared_ptr<AbstractRegion>> regions, MzRange::Range intervals,
                                   std::string name, std::shared_ptr<math::clustering::IClustering> clustering,
                                   bool hierarchical, pipeline::IntervalProcessingMode intervalProcessingMode,
                                   std::int32_t dataSource, pipeline::SmoothingStrength smoothingStrength)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      spectraGroup_(std::move(spectraGroup)),
      normalization_(std::move(normalization)),
      regions_(std::move(regions)),
      intervals_(std::move(intervals)),
      clustering_(std::move(clustering)),
      intervalProcessingMode_(intervalProcessingMode),
      dataSource_(dataSource),
      smoothingStrength_(smoothingStrength),
      hierarchical_(hierarchical) {}

ToolSegmentation::~ToolSegmentation() = default;

bool ToolSegmentation::run(Callback& callback) {
  callback.status(0, kToolSegmentationLastStep, "Collecting information");
  if (dataSource_ < kSpectraOfSpots || dataSource_ > kSkylineSpectra) {
    return fail(callback, "Invalid data source " + std::to_string(dataSource_));
  }

  // The union of the regions' spots; a spot of several regions belongs to the last of them.
  SpotList spots;
  bool overlapping = false;
  std::unordered_map<std::uint64_t, std::size_t> regionOfSpot;
  for (std::size_t r = 0; r < regions_.size(); ++r) {
    const SpotList regionSpots = regions_[r]->getSpots();
    // add must stand before the ||. The other way round, the first overlap would short-circuit the
    // expression and the spots of later regions would be missing from the union.
    overlapping = spots.add(regionSpots.toVector()) || overlapping;
    if (dataSource_ != kSpectraOfSpots) {
      for (const std::uint64_t spot : regionSpots) regionOfSpot[spot] = r;
    }
  }
  // For individual spectra a shared spot is just one observation of the union. With one spectrum
  // per region it would have two possible classes, so it is refused.
  if (dataSource_ != kSpectraOfSpots && overlapping) {
    return fail(callback, "MeanSpectra are not from disjoint Regions");
  }

  ToolSegmentationObservations observations;
  if (dataSource_ == kSpectraOfSpots) {
    ForwardCallback loading(callback, kToolSegmentationLastStep, 1);
    observations = loadSpotGraph(spectraGroup_, normalization_, spots, intervals_, intervalProcessingMode_,
                                 smoothingStrength_, loading)
                       .values;
    // The loader's result is not inspected for failure; mustStop decides from the callback whether
    // to go on.
    if (mustStop(callback)) return false;
  } else {
    callback.status(9, kToolSegmentationLastStep, "Loading spectra");
    // Intervals outside the mass axis only shorten the observations here.
    const auto ranges = pipeline::findIntervalRanges(*spectraGroup_, intervals_);
    // Regions are visited in the order of regions_, so observation r matches the index r kept in
    // regionOfSpot. A failed region must end the run, since skipping it would shift those after
    // it.
    for (const auto& region : regions_) {
      const auto meanSpectrum = getOrCalculateMeanSpectrum(*region, normalization_, callback);
      if (!meanSpectrum) return false;
      const std::vector<double> intensities =
          dataSource_ == kMeanSpectra ? meanSpectrum->getIntensities() : meanSpectrum->getSkyline();
      boost::numeric::ublas::vector<double> spectrum(intensities.size());
      std::copy(intensities.begin(), intensities.end(), spectrum.begin());
      observations.push_back(pipeline::computeIntervalIntensities(spectrum, ranges, intervalProcessingMode_));
    }
  }
  if (callback.isCancelled()) return false;

  callback.status(10, kToolSegmentationLastStep, "Clustering");
  {
    ToolSegmentationClusteringCallback clusteringCallback(*clustering_, callback);
    math::clustering::GenericClusterableAdapter<ToolSegmentationObservations> data(observations);
    clustering_->run(data);
  }
  if (mustStop(callback)) return false;

  callback.status(11, kToolSegmentationLastStep, "Storing result");
  // Built before the merge list is taken, so a refused name leaves that list with the clustering.
  const ObjectName name(name_);
  // The class of every observation: a spot, or a region whose spots all take it.
  std::vector<std::uint64_t> observationLabels;
  math::clustering::MergeList mergeList;
  if (hierarchical_) {
    // The swap moves the merges out without a copy and leaves the clustering with the empty list.
    mergeList.swap(std::static_pointer_cast<math::clustering::IHierarchicalClustering>(clustering_)->getMergeList());
    // For single spots no labels are derived, because the interactive labels are stored from the
    // merge list itself.
    if (dataSource_ != kSpectraOfSpots) {
      ClusteringTree tree(mergeList, 2);
      // Full expansion separates the tree down to single observations, so each region gets a class
      // of its own.
      tree.expandAll();
      observationLabels = tree.getLabels();
    }
  } else {
    const auto& labels = std::static_pointer_cast<math::clustering::IPartitionalClustering>(clustering_)->getLabels();
    observationLabels.assign(labels.begin(), labels.end());
  }
  std::vector<std::uint64_t> spotLabels;
  // Observations already are spots here; for a hierarchical clustering the list is empty and stays
  // unused below.
  if (dataSource_ == kSpectraOfSpots) {
    spotLabels = std::move(observationLabels);
  } else {
    spotLabels.reserve(spots.size());
    // Spreads a region's class over its spots: with regions {4, 5} and {7} and observation labels
    // {1, 0}, spots 4, 5 and 7 get 1, 1 and 0. at throws on a missing label instead of reading
    // past the end.
    for (const std::uint64_t spot : spots) spotLabels.push_back(observationLabels.at(regionOfSpot.at(spot)));
  }

  std::shared_ptr<Labels> result;
  // The labels passed with spots.toVector() must follow its order, one per spot; the steps above
  // keep to the order of spots.
  if (hierarchical_ && dataSource_ == kSpectraOfSpots) {
    result = storage_->addInteractiveLabels(name, mergeList, spots.toVector());
  } else if (hierarchical_) {
    result = storage_->addMergedLabels(name, spotLabels, spots.toVector(), mergeList);
  } else {
    result = storage_->addLabels(name, spotLabels, spots.toVector());
  }
  result_ = result;
  addCreatedObject(result);
  return finishRun(*storage_, callback);
}

}  // namespace tavri::ms::tools
