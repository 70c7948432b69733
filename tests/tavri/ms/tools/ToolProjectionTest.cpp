/*
 * Projects spectra onto a stored PCA and checks the scores against those of the PCA itself. The
 * fixture computes that PCA step by step from the stored spectra: interval intensities, scaling,
 * factorisation, storing. The tool then gets the same spots through two regions, so its scores
 * must come out equal within a tolerance. Further tests feed it sources and spots it has to
 * refuse, and cancel a run midway.
 */
#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/math/componentanalysis/Pca.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/PLSA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/computeIntervalIntensities.h"
#include "tavri/ms/tools/ToolProjection.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/tools/ToolsTestProject.h"

namespace tavri::ms::tools {
namespace {

using pipeline::IntervalProcessingMode;
using pipeline::SmoothingStrength;
using tavri::test::RecordingCallback;

// addPca takes the latent values, means and scaling vectors as standard vectors, while the math
// classes return ublas ones.
std::vector<double> toolProjectionStd(const boost::numeric::ublas::vector<double>& values) {
  return std::vector<double>(values.begin(), values.end());
}

// Two halves of 6 × 4 spots (ToolsTestProject.h), the left and the right half as regions.
class ToolProjectionTest : public testing::Test {
protected:
  // The initialisers build on each other: the storage needs the directory, and the regions need
  // the storage. They run in the order in which the members are declared, so that order must not
  // change. Left and right together hold all 24 spots, which are the ones storedPca() analyses.
  ToolProjectionTest()
      : storage_(test::twoHalvesProject(6, 4).build(dir_.file("projection.tvl"))),
        regions_{test::addTestRegion(*storage_, "Left", test::halfSpots(6, 4, true)),
                 test::addTestRegion(*storage_, "Right", test::halfSpots(6, 4, false))} {}

  // A PCA of all 24 spots in the intervals, computed in double precision from the stored
  // spectra, unit-variance scaled, stored with the smoothing strength STRONG.
  std::shared_ptr<ComponentAnalysis> storedPca(const MzRange::Range& intervals, IntervalProcessingMode mode) {
    const auto group = storage_->getSpectraGroups();
    std::vector<double> axis;
    group->getGlobalMassAxis()->getPositions(axis);
    // The spots share one global axis, so the intervals are turned into index ranges once and used
    // for every spectrum.
    const auto ranges = findNonEmptyMassIndexRanges(axis, intervals);
    // One row per interval and one column per spot. Five intervals give a 5 × 24 matrix.
    math::SampleMatrix observations(intervals.size(), 24);
    for (std::uint64_t spot = 0; spot < 24; ++spot) {
      const std::vector<float> stored = group->getSpectrum(spot);
      // The stored floats are widened to double before the interval intensities are computed, so
      // that the reference is not summed in single precision.
      boost::numeric::ublas::vector<double> spectrum(stored.size());
      std::copy(stored.begin(), stored.end(), spectrum.begin());
      boost::numeric::ublas::column(observations, spot) = pipeline::computeIntervalIntensities(spectrum, ranges, mode);
    }
    math::scaling::UnitVarianceScaling scaling;
    // The fit has to come first, as it determines the offset and quotient. The factorisation then
    // reads the scaled matrix. Both vectors are stored with the PCA, so that later spectra can be
    // scaled in the same way.
    scaling.fit(observations);
    scaling.scale(observations);
    math::componentanalysis::Pca pca(2);
    NoCallback quiet;
    pca.factorize(observations, quiet);
    // The loadings have one row per interval, so their positions are the interval centres. The
    // interval from 101.5 to 102.5 gives 102.
    std::vector<double> centres;
    for (const auto& interval : intervals) centres.push_back((interval.lower() + interval.upper()) / 2);
    const auto positions = storage_->addSamplePositions(ObjectName("SamplePositions of Source"), centres);
    // Column k of the observations was filled from spot k, so the spot list that goes with the
    // scores must be 0 to 23 in this order.
    std::vector<std::uint64_t> spots(24);
    for (std::uint64_t k = 0; k < 24; ++k) spots[k] = k;
    // The intensities above were not smoothed, yet the PCA is stored with strength 3. The tool
    // below runs with NONE, so a 3 in its result can only have come from the source.
    return storage_->addPca(*positions, ObjectName("Source"), pca.getLoadings(), pca.getScores(), intervals,
                            toolProjectionStd(pca.getLatent()), toolProjectionStd(pca.getMeans()),
                            toolProjectionStd(scaling.getOffset()), toolProjectionStd(scaling.getQuotient()), spots,
                            nullptr, mode == IntervalProcessingMode::MAXIMUM ? 0 : 1, 3);
  }

  // The mode has to be the one the source was made with. Otherwise the interval intensities
  // differ, and with them the scores.
  ToolProjection tool(const std::shared_ptr<ComponentAnalysis>& source, IntervalProcessingMode mode,
                      std::vector<std::shared_ptr<AbstractRegion>> regions) {
    return ToolProjection(storage_, storage_->getSpectraGroups(), source, nullptr, std::move(regions), mode,
                          SmoothingStrength::NONE, "Projected");
  }

  tavri::test::TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  std::vector<std::shared_ptr<AbstractRegion>> regions_;
};

struct ProjectionCase {
  const char* name;
  IntervalProcessingMode mode;
  std::vector<std::pair<double, double>> intervals;
  // The allowed difference as a fraction of the largest absolute score. With a largest score of 4
  // and 1e-6, the scores may differ by 4e-6.
  double relativeTolerance;
};

class ToolProjectionScores : public ToolProjectionTest, public testing::WithParamInterface<ProjectionCase> {};

// The spots the PCA was made of, projected again, get the PCA's own scores, up to the single
// precision in which the project keeps the matrices of an analysis (loadings and scores). The
// mean mode's loader also sums in single precision, so its scores agree to 1e-5 of the largest.
TEST_P(ToolProjectionScores, OfTheAnalysedSpotsAreTheStoredScores) {
  MzRange::Range intervals;
  for (const auto& [lower, upper] : GetParam().intervals) intervals.emplace_back(lower, upper);
  const auto source = storedPca(intervals, GetParam().mode);
  auto projection = tool(source, GetParam().mode, regions_);
  projection.setMetaInformation(MetaInformation());
  RecordingCallback callback;
  // A failed run prints the errors it reported, which otherwise would not show in the test output.
  ASSERT_TRUE(projection.run(callback)) << testing::PrintToString(callback.errors_);
  ASSERT_EQ(projection.getCreatedObjects().size(), 1U);
  const auto projected = std::dynamic_pointer_cast<PCA>(projection.getCreatedObjects()[0]);
  ASSERT_TRUE(projected);
  EXPECT_EQ(projected->getName().toString(), "Projected");

  // Coefficients are the scores, one row per component and one column per spot, here 2 × 24.
  const StorageMatrix expected = source->getCoefficients();
  const StorageMatrix actual = projected->getCoefficients();
  // The sizes are asserted and not just expected, because the loops below index both matrices with
  // the bounds of one.
  ASSERT_EQ(actual.size1(), expected.size1());
  ASSERT_EQ(actual.size2(), expected.size2());
  // The tolerance follows the largest score and not each single one. A score near zero would
  // otherwise have to match far more closely than single precision allows.
  double largest = 0;
  for (const double v : expected.data()) largest = std::max(largest, std::abs(v));
  for (std::size_t c = 0; c < expected.size1(); ++c) {
    for (std::size_t j = 0; j < expected.size2(); ++j) {
      EXPECT_NEAR(actual(c, j), expected(c, j), GetParam().relativeTolerance * largest) << c << "," << j;
    }
  }
  // Everything but the scores comes from the source, the smoothing strength included.
  EXPECT_EQ(projected->getSmoothingStrength(), 3);
  EXPECT_EQ(projected->getIntervalProcessingMode(), GetParam().mode == IntervalProcessingMode::MAXIMUM ? 0 : 1);
  EXPECT_EQ(projected->getLatent(), source->getLatent());
  EXPECT_EQ(projected->getMeans(), source->getMeans());
  EXPECT_EQ(projected->getScalingQuotient(), source->getScalingQuotient());
  EXPECT_TRUE(intervalsEqual(projected->getRanges(), intervals));
  // The same id shows that the result shares the positions of its source and that no copy was
  // stored for it.
  EXPECT_EQ(projected->getSamplePositions()->getId(), source->getSamplePositions()->getId());
  EXPECT_EQ(projected->getSpots(), source->getSpots());
  // Steps reported in between are accepted, and the order is not checked here.
  EXPECT_THAT(callback.steps_, testing::IsSupersetOf({"0/3 Initializing", "1/3 Loading spectra", "2/3 Projecting",
                                                      "3/3 Storing result"}));
  EXPECT_EQ(callback.finished_, 1);
}

// Both cases use five intervals. Those of the mean case are about twice as wide, and two of them
// leave a gap of 0.1 to a neighbour, so the intervals need not join up.
INSTANTIATE_TEST_SUITE_P(
    ToolProjection, ToolProjectionScores,
    testing::Values(ProjectionCase{"maximum",
                                   IntervalProcessingMode::MAXIMUM,
                                   {{99.5, 100.5}, {101.5, 102.5}, {103.5, 104.5}, {105.5, 106.5}, {107.5, 108.5}},
                                   1e-6},
                    ProjectionCase{"mean",
                                   IntervalProcessingMode::MEAN,
                                   {{99.5, 101.5}, {101.5, 103.4}, {103.5, 105.5}, {105.6, 107.5}, {107.5, 109.5}},
                                   1e-5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolProjectionTest, RefusesWhatItCannotProject) {
  const auto pca =
      storedPca({MzRange::Interval(101.5, 102.5), MzRange::Interval(105.5, 106.5)}, IntervalProcessingMode::MAXIMUM);
  // The global axis serves as the positions of the hand-made analyses below. Their numbers don't
  // matter, since each run is expected to stop before it stores a result.
  const auto positions = storage_->getSpectraGroups()->getGlobalMassAxis();
  StorageMatrix loadings(10, 1, 1.0);
  StorageMatrix scores(1, 24, 0.0);
  std::vector<std::uint64_t> spots(24);
  for (std::uint64_t k = 0; k < 24; ++k) spots[k] = k;
  // This is a component analysis as well, so it can be handed to the tool, which has to find out
  // its real kind at run time.
  const auto plsa = storage_->addPlsa(*positions, ObjectName("Plsa"), loadings, scores,
                                      {MzRange::Interval(99.5, 100.5)}, {}, {}, spots, nullptr, 0, 0);
  // Stored without intervals, so there is nothing to compute the intensities of new spectra from.
  const auto old =
      storage_->addPca(*positions, ObjectName("Old"), loadings, scores, {}, {1}, {}, {}, {}, spots, nullptr, 0, 0);
  // This one has intervals and gets past the check that stops the previous source. Its first
  // interval has data, so a single interval beyond the axis is enough for a refusal.
  const auto beyond = storage_->addPca(
      *positions, ObjectName("Beyond"), StorageMatrix(2, 1, 1.0), StorageMatrix(1, 24, 0.0),
      {MzRange::Interval(101.5, 102.5), MzRange::Interval(300, 301)}, {1}, {}, {}, {}, spots, nullptr, 0, 0);
  struct Refusal {
    std::shared_ptr<SpectraGroup> group;
    std::shared_ptr<ComponentAnalysis> source;
    std::vector<std::shared_ptr<AbstractRegion>> regions;
    const char* error;
  };
  const auto group = storage_->getSpectraGroups();
  // Each row pairs one unusable input with the one error text it must cause.
  const std::vector<Refusal> refusals{
      {nullptr, pca, regions_, "SpectraGroup empty"},
      {group, pca, {}, "No Spots available"},
      {group, plsa, regions_, "Component Analysis is not a PCA"},
      {group, old, regions_, "Can not project data with old Component Analysis objects"},
      {group, beyond, regions_, "No data for some of the intervals"}};
  for (const Refusal& refusal : refusals) {
    // Built without the helper, which always passes the storage's own group. The constructor
    // accepts even a null group, and the refusal comes from run().
    ToolProjection projection(storage_, refusal.group, refusal.source, nullptr, refusal.regions,
                              IntervalProcessingMode::MAXIMUM, SmoothingStrength::NONE, "Refused");
    RecordingCallback callback;
    EXPECT_FALSE(projection.run(callback));
    // Exactly one error is expected, so the run has to stop at the first check that fails.
    EXPECT_THAT(callback.errors_, testing::ElementsAre(refusal.error));
    EXPECT_TRUE(projection.getCreatedObjects().empty());
    EXPECT_EQ(callback.finished_, 0);
  }
}

TEST_F(ToolProjectionTest, StoresNothingWhenCancelled) {
  const auto pca =
      storedPca({MzRange::Interval(101.5, 102.5), MzRange::Interval(105.5, 106.5)}, IntervalProcessingMode::MAXIMUM);
  auto projection = tool(pca, IntervalProcessingMode::MAXIMUM, regions_);
  // Lets the earlier cancel queries pass and answers true from query number 2 on, so the run is
  // under way when it is stopped.
  RecordingCallback callback([](int query) { return query >= 2; });
  EXPECT_FALSE(projection.run(callback));
  EXPECT_TRUE(projection.getCreatedObjects().empty());
}

}  // namespace
}  // namespace tavri::ms::tools
