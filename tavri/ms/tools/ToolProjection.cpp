/*
 * Applies an existing PCA to the spots of other regions: their spectra are reduced to the PCA's
 * m/z intervals, scaled and centred with its stored parameters, and multiplied by its loadings.
 * The outcome is stored as a new PCA that takes over the old loadings, means and scaling but holds
 * the scores of the new spots. Inputs are checked before the costly loading, and the matrix sizes
 * before the arithmetic that relies on them. A spot's position in the collected list is its index
 * in the loaded graph and its column in the scores.
 */
#include "tavri/ms/tools/ToolProjection.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ForwardCallback.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/tools/loadSpotGraph.h"

namespace tavri::ms::tools {

namespace {

// Steps are numbered from 0, so a run has four of them.
constexpr std::uint64_t kToolProjectionLastStep = 3;

boost::numeric::ublas::vector<double> toolProjectionVector(const std::vector<double>& values) {
  boost::numeric::ublas::vector<double> out(values.size());
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

}  // namespace

ToolProjection::ToolProjection(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                               std::shared_ptr<ComponentAnalysis> componentAnalysis,
                               std::shared_ptr<Normalization> normalization,
                               std::vector<std::shared_ptr<AbstractRegion>> regions,
                               pipeline::IntervalProcessingMode intervalProcessingMode,
                               pipeline::SmoothingStrength smoothingStrength, std::string name)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      spectraGroup_(std::move(spectraGroup)),
      componentAnalysis_(std::move(componentAnalysis)),
      normalization_(std::move(normalization)),
      regions_(std::move(regions)),
      intervalProcessingMode_(intervalProcessingMode),
      smoothingStrength_(smoothingStrength) {}

ToolProjection::~ToolProjection() = default;

bool ToolProjection::run(Callback& callback) {
  callback.status(0, kToolProjectionLastStep, "Initializing");
  if (!spectraGroup_) return fail(callback, "SpectraGroup empty");
  SpotList spots;
  for (const auto& region : regions_) spots.add(region->getSpots().toVector());
  if (spots.empty()) return fail(callback, "No Spots available");
  if (!std::dynamic_pointer_cast<PCA>(componentAnalysis_)) return fail(callback, "Component Analysis is not a PCA");
  // The spectra must be reduced to the very intervals the loadings were computed for, as each
  // loading row weights one interval. An analysis without stored intervals cannot be applied.
  const MzRange::Range intervals = componentAnalysis_->getRanges();
  if (intervals.empty()) return fail(callback, "Can not project data with old Component Analysis objects");

  callback.status(1, kToolProjectionLastStep, "Loading spectra");
  ForwardCallback loadCallback(callback, 8, 1);
  const auto graph = loadSpotGraph(spectraGroup_, normalization_, spots, intervals, intervalProcessingMode_,
                                   smoothingStrength_, loadCallback);
  // Stops before graph.values is used, which an interrupted load may have left incomplete.
  if (mustStop(callback)) return false;

  const std::vector<double> offset = componentAnalysis_->getScalingOffset();
  const std::vector<double> quotient = componentAnalysis_->getScalingQuotient();
  const math::scaling::AbstractScaling scaling(toolProjectionVector(offset), toolProjectionVector(quotient));
  const StorageMatrix loadings = componentAnalysis_->getBaseVectors();
  const std::vector<double> means = componentAnalysis_->getMeans();
  // The loops below index loadings and means by interval without a check of their own. Loadings
  // need one row per interval; means need one entry per interval or may be missing altogether, in
  // which case nothing is subtracted.
  if (loadings.size1() != intervals.size() || (!means.empty() && means.size() != intervals.size())) {
    return fail(callback, "The PCA's loadings or means do not match its m/z intervals");
  }

  callback.status(2, kToolProjectionLastStep, "Projecting");
  const std::size_t components = loadings.size2();
  // One row per component and one column per spot, the other way round from the loadings, whose
  // columns are the components.
  StorageMatrix scores(components, spots.size(), 0.0);
  for (std::size_t i = 0; i < spots.size(); ++i) {
    // A copy, because scaling and centring change the vector in place.
    boost::numeric::ublas::vector<double> v = graph.values[i];
    scaling.scale(v);
    // The means apply to scaled values, so swapping this with the scaling would shift the scores.
    for (std::size_t f = 0; f < means.size(); ++f) v[f] -= means[f];
    for (std::size_t c = 0; c < components; ++c) {
      double score = 0.0;
      // The score is the dot product of the spot with one loading column: values 2 and 1 with
      // loadings 0.6 and 0.8 give 1.2 + 0.8 = 2.
      for (std::size_t f = 0; f < v.size(); ++f) score += v[f] * loadings(f, c);
      scores(c, i) = score;
    }
    // Reported at every 100th spot, so 250 spots show 0, 40 and 80 percent. The answer can be
    // ignored because the next line asks about cancellation at every spot.
    if (i % 100 == 0) callback.progress(100.0 / static_cast<double>(spots.size()) * static_cast<double>(i));
    if (callback.isCancelled()) return false;
  }

  callback.status(3, kToolProjectionLastStep, "Storing result");
  const auto pca =
      storage_->addPca(*componentAnalysis_->getSamplePositions(), ObjectName(name_), loadings, scores, intervals,
                       componentAnalysis_->getLatent(), means, offset, quotient, spots.toVector(), normalization_,
                       intervalProcessingMode_ == pipeline::IntervalProcessingMode::MAXIMUM ? 0 : 1,
                       componentAnalysis_->getSmoothingStrength());
  addCreatedObject(pca);
  return finishRun(*spectraGroup_->getStorage(), callback);
}

}  // namespace tavri::ms::tools
