/*
 * Runs the composite component-analysis pipeline from its input ports to the stored result, on a
 * small project with a left and a right region. The fixture connects the output port and feeds the
 * inputs, asks the composite whether it can execute, and only then runs it. The log given to the
 * run records the events and watches the output port, so the tests can check the order of the
 * steps and the moment at which the object list arrives. The tests compare spectrum modes,
 * regions, intervals and smoothing, and check that refused and cancelled runs store no analysis.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/math/componentanalysis/InitializationMode.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/pipeline/ComponentAnalysis.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/pipeline/CompositeTestProject.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::HalvesProject;
using Mode = pipeline::ComponentAnalysis::SpectrumMode;
using Objects = std::vector<std::shared_ptr<StorageObject>>;
using Regions = std::vector<std::shared_ptr<AbstractRegion>>;
using Watch = tavri::test::PortWatchLog<Objects>;

// The inputs that the tests vary; the rest is fixed in feed. An empty initializer gives individual
// spectra, unsmoothed and normalized, over two peak intervals.
struct ComponentAnalysisFeed {
  Mode mode = Mode::INDIVIDUAL;
  SmoothingStrength smoothing = SmoothingStrength::NONE;
  MzRange::Range intervals = tavri::test::halvesPeakIntervals();
  // False pushes a null normalization, which leaves the intensities as they are stored.
  bool normalized = true;
};

// The composite fed as the component-analysis task feeds it: a PCA of two components, no
// scaling, saved as "CA".
class ComponentAnalysisPipeline : public testing::Test {
protected:
  // Must come before run, and before a Watch is set on the port, because it is what connects the
  // output to objects_.
  void feed(pipeline::ComponentAnalysis& analysis, const Regions& regions, const ComponentAnalysisFeed& with) {
    connectPorts(analysis.objectsOut, objects_);
    setInputValue(project_.storage->getSpectraGroups(), analysis.spectraGroupIn);
    // Without normalization a null pointer is still pushed. Leaving the port unfed would count as
    // an empty mandatory port and keep the composite from executing.
    setInputValue(with.normalized ? project_.normalization : std::shared_ptr<Normalization>(), analysis.normalizationIn);
    setInputValue(regions, analysis.regionsIn);
    setInputValue(with.mode, analysis.spectrumModeIn);
    setInputValue(with.intervals, analysis.intervalsIn);
    setInputValue(IntervalProcessingMode::MAXIMUM, analysis.intervalProcessingModeIn);
    setInputValue(ComponentAnalysisFactory::Algorithm::PCA, analysis.algorithmIn);
    setInputValue(ComponentAnalysisFactory::Scaling::NONE, analysis.scalingKindIn);
    setInputValue(math::componentanalysis::SVD_INITIALIZATION, analysis.initializationModeIn);
    setInputValue(2ULL, analysis.componentCountIn);
    MetaInformation information;
    information.setValue("Tool/Name", "Component analysis");
    setInputValue(information, analysis.metaInformationIn);
    setInputValue(std::string("CA"), analysis.saveNameIn);
    setInputValue(with.smoothing, analysis.smoothingStrengthIn);
    setInputValue(project_.storage, analysis.resultStorageIn);
  }

  // Runs a fed composite as the task does; whether it was ready.
  bool run(pipeline::ComponentAnalysis& analysis, Callback& callback) {
    // True says only that the run was started. It may still end with an error or be cancelled, so
    // the tests look at the log as well.
    if (!analysis.canExecute(callback)) return false;
    analysis.run(callback);
    return true;
  }

  HalvesProject project_;
  // Receives the created objects and is also the port that a Watch observes during the run.
  InputPort<Objects> objects_;
};

struct SpectrumModeCase {
  const char* name;
  Mode mode;
  SmoothingStrength smoothing;
  // The reports of steps 3 to 5 after their "Running step" line.
  std::vector<std::string> steps3to5;
};

class ComponentAnalysisSpectrumModes : public ComponentAnalysisPipeline,
                                       public testing::WithParamInterface<SpectrumModeCase> {};

// One run has to pass all 14 steps, whichever of the two reading branches the mode selects.
TEST_P(ComponentAnalysisSpectrumModes, RunInOneSweepAndStoreTheAnalysis) {
  const SpectrumModeCase& c = GetParam();
  pipeline::ComponentAnalysis analysis;
  // The braces set only the mode and the smoothing; intervals and normalization keep their
  // defaults.
  feed(analysis, {project_.left, project_.right}, {c.mode, c.smoothing});
  Watch log(objects_);
  ASSERT_TRUE(run(analysis, log));
  EXPECT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_THAT(log.warnings_, testing::IsEmpty());
  EXPECT_THAT(log.events_, testing::IsSupersetOf({"status 1/14 Running step 1 of 14", "status 2/14 Switching",
                                                  "status 2/14 Switch on", "status 14/14 Running step 14 of 14"}));
  std::vector<std::string> steps;
  for (const std::string& event : log.events_) {
    // rfind with position 0 tests only the start of the event. The space at the end of each prefix
    // ends the step count, and the generic "Running step" lines are dropped so that just the
    // items' own reports remain, in order.
    for (const char* step : {"status 3/14 ", "status 4/14 ", "status 5/14 "}) {
      if (event.rfind(step, 0) == 0 && event.find("Running step") == std::string::npos) steps.push_back(event);
    }
  }
  EXPECT_EQ(steps, c.steps3to5);
  EXPECT_EQ(log.events_.back(), "finished");

  const auto stored = project_.storage->getComponentAnalyses();
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_EQ(stored[0]->getName().toString(), "CA");
  EXPECT_EQ(stored[0]->getMetaValue("Tool/Name"), "Component analysis");
  ASSERT_TRUE(objects_.hasValue());
  ASSERT_EQ(objects_.get()->size(), 1U);
  // Equal ids show that the object handed out is the stored analysis and not another one.
  EXPECT_EQ(objects_.get()->front()->getId(), stored[0]->getId());
  // Mean and skyline scores are spread over the regions' spots: every mode covers all spots.
  EXPECT_EQ(stored[0]->getSpots().size(), tavri::test::kHalvesSpots);
}

// The two branches exclude each other. Individual spectra are read in step 3 and step 5 is
// skipped, while mean and skyline skip step 3 and read in step 5. Step 4 converts in either case,
// and smoothing changes none of these reports.
INSTANTIATE_TEST_SUITE_P(
    Modes, ComponentAnalysisSpectrumModes,
    testing::Values(SpectrumModeCase{"individual", Mode::INDIVIDUAL, SmoothingStrength::NONE,
                                     {"status 3/14 Execute-If running item", "status 3/14 Reading spectra group",
                                      "status 4/14 Converting", "status 5/14 Execute-If not running item"}},
                    SpectrumModeCase{"individualSmoothed", Mode::INDIVIDUAL, SmoothingStrength::WEAK,
                                     {"status 3/14 Execute-If running item", "status 3/14 Reading spectra group",
                                      "status 4/14 Converting", "status 5/14 Execute-If not running item"}},
                    SpectrumModeCase{"mean", Mode::MEAN, SmoothingStrength::NONE,
                                     {"status 3/14 Execute-If not running item", "status 4/14 Converting",
                                      "status 5/14 Execute-If running item", "status 5/14 Reading mean spectra"}},
                    SpectrumModeCase{"skyline", Mode::SKYLINE, SmoothingStrength::NONE,
                                     {"status 3/14 Execute-If not running item", "status 4/14 Converting",
                                      "status 5/14 Execute-If running item", "status 5/14 Reading mean spectra"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RegionSpectrumCase {
  const char* name;
  Mode mode;
  // Selects the expectation: the maximum over a region's spots if true, their mean if false.
  bool skyline;
};

class ComponentAnalysisRegionSpectra : public ComponentAnalysisPipeline,
                                       public testing::WithParamInterface<RegionSpectrumCase> {};

TEST_P(ComponentAnalysisRegionSpectra, AnalyseTheRegionsMeanOrSkyline) {
  pipeline::ComponentAnalysis analysis;
  ComponentAnalysisFeed with;
  with.mode = GetParam().mode;
  // Unnormalized, so that the expected values follow directly from the intensities of the test
  // project.
  with.normalized = false;
  feed(analysis, {project_.left, project_.right}, with);
  Watch log(objects_);
  ASSERT_TRUE(run(analysis, log));
  ASSERT_THAT(log.errors_, testing::IsEmpty());
  // Without scaling the PCA keeps the mean of its two observations, one per region: each
  // interval covers one bin (m/z 102 and 106), so a region gives that bin's mean or maximum.
  std::vector<double> expected;
  for (const std::uint64_t bin : {2U, 6U}) {
    // Adds up one value for each of the two regions, which are the two observations of the PCA.
    double sum = 0;
    for (const bool left : {true, false}) {
      double mean = 0;
      double maximum = 0;
      const auto spots = tavri::test::halfSpots(left);
      for (const std::uint64_t spot : spots) {
        // Dividing each term by the number of spots lets the mean build up in the same loop as the
        // maximum. Starting the maximum at 0 is enough as long as no intensity is negative.
        mean += tavri::test::halvesIntensity(bin, spot) / static_cast<double>(spots.size());
        maximum = std::max<double>(maximum, tavri::test::halvesIntensity(bin, spot));
      }
      sum += GetParam().skyline ? maximum : mean;
    }
    // Both regions weigh the same, however many spots each has: region values of 2 and 4 would
    // give 3.
    expected.push_back(sum / 2);
  }
  const auto stored = project_.storage->getComponentAnalyses();
  ASSERT_EQ(stored.size(), 1U);
  // Pointwise also requires equal lengths, so there must be exactly one mean per interval.
  EXPECT_THAT(stored[0]->getMeans(), testing::Pointwise(testing::DoubleNear(1e-4), expected));
}

INSTANTIATE_TEST_SUITE_P(Modes, ComponentAnalysisRegionSpectra,
                         testing::Values(RegionSpectrumCase{"mean", Mode::MEAN, false},
                                         RegionSpectrumCase{"skyline", Mode::SKYLINE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentAnalysisPipeline, OverlappingRegionsOfIndividualSpectraReadASharedSpotOnce) {
  // Spot 0 lies in both regions.
  const auto overlapping = project_.region("LeftAndOne", {0, 1, 4});
  pipeline::ComponentAnalysis analysis;
  feed(analysis, {project_.left, overlapping}, {});
  Watch log(objects_);
  ASSERT_TRUE(run(analysis, log));
  EXPECT_THAT(log.errors_, testing::IsEmpty());
  // The union of both regions: the left half plus spot 4, sorted because the spot list is expected
  // in ascending order.
  std::vector<std::uint64_t> expected = tavri::test::halfSpots(true);
  expected.push_back(4);
  std::sort(expected.begin(), expected.end());
  const auto stored = project_.storage->getComponentAnalyses();
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_EQ(stored[0]->getSpots().toVector(), expected);
  // One score column per distinct spot. Had a shared spot been read twice, there would be more
  // columns than spots.
  EXPECT_EQ(stored[0]->getCoefficients().size2(), expected.size());
}

class ComponentAnalysisSharedSpots : public ComponentAnalysisPipeline, public testing::WithParamInterface<Mode> {};

TEST_P(ComponentAnalysisSharedSpots, StopBeforeAnyMeanSpectrumIsRead) {
  // Spot 0 lies in the left region too. Individual spectra can drop such a duplicate, but the
  // scores of mean spectra are spread over their regions' spots, and a shared spot would have two
  // to choose from.
  const auto overlapping = project_.region("RightAndOne", {0, 4, 5});
  pipeline::ComponentAnalysis analysis;
  ComponentAnalysisFeed with;
  with.mode = GetParam();
  feed(analysis, {project_.left, overlapping}, with);
  Watch log(objects_);
  // Overlap does not make the composite unready. It starts and is stopped by the check in step 2.
  ASSERT_TRUE(run(analysis, log));
  EXPECT_THAT(log.errors_, testing::ElementsAre("MeanSpectra are not from disjoint Regions"));
  // The switch is the last event, so no finish is reported after the refusal.
  EXPECT_EQ(log.events_.back(), "status 2/14 Switch off");
  // positionOf gives -1 for an event that never occurred.
  EXPECT_EQ(log.positionOf("status 3/14 Running step 3 of 14"), -1);
  EXPECT_TRUE(project_.storage->getComponentAnalyses().empty());
  // Asked with the normalization that was fed, so a mean spectrum computed by this run would be
  // found here.
  EXPECT_EQ(project_.left->getMeanSpectrum(project_.normalization), nullptr);
  EXPECT_EQ(overlapping->getMeanSpectrum(project_.normalization), nullptr);
  EXPECT_FALSE(objects_.hasValue());
  // The port is empty at the end, and the log did not see it hold a list at any time during the
  // run either.
  EXPECT_TRUE(log.held().empty());
}

// No name generator is given, so the two tests are told apart by their index.
INSTANTIATE_TEST_SUITE_P(Modes, ComponentAnalysisSharedSpots, testing::Values(Mode::MEAN, Mode::SKYLINE));

struct SmoothingReadinessCase {
  const char* name;
  Mode mode;
  SmoothingStrength smoothing;
  // Whether canExecute must accept the combination.
  bool executable;
};

class ComponentAnalysisSmoothingReadiness : public ComponentAnalysisPipeline,
                                            public testing::WithParamInterface<SmoothingReadinessCase> {};

// Only the readiness is asked and nothing is run. Mean and skyline accept no smoothing other than
// NONE.
TEST_P(ComponentAnalysisSmoothingReadiness, SmoothingIsForIndividualSpectraOnly) {
  const SmoothingReadinessCase& c = GetParam();
  pipeline::ComponentAnalysis analysis;
  ComponentAnalysisFeed with;
  with.mode = c.mode;
  with.smoothing = c.smoothing;
  feed(analysis, {project_.left, project_.right}, with);
  tavri::test::RecordingCallback log;
  EXPECT_EQ(analysis.canExecute(log), c.executable);
  // Not ready is not an error of its own.
  EXPECT_THAT(log.errors_, testing::IsEmpty());
}

// Two cases are accepted and two refused. The mean mode appears on both sides with only the
// smoothing changed, which shows that the combination decides and not the mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentAnalysisSmoothingReadiness,
    testing::Values(SmoothingReadinessCase{"individualStrong", Mode::INDIVIDUAL, SmoothingStrength::VERY_STRONG, true},
                    SmoothingReadinessCase{"meanUnsmoothed", Mode::MEAN, SmoothingStrength::NONE, true},
                    SmoothingReadinessCase{"meanMedium", Mode::MEAN, SmoothingStrength::MEDIUM, false},
                    SmoothingReadinessCase{"skylineWeak", Mode::SKYLINE, SmoothingStrength::WEAK, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentAnalysisPipeline, AnEmptyInputIsNamed) {
  pipeline::ComponentAnalysis analysis;
  // Only the spectra group is fed. Several other ports are empty too, yet exactly one of them is
  // named.
  setInputValue(project_.storage->getSpectraGroups(), analysis.spectraGroupIn);
  tavri::test::RecordingCallback log;
  EXPECT_FALSE(analysis.canExecute(log));
  EXPECT_THAT(log.errors_, testing::ElementsAre("Mandatory port \"Normalization\" is empty"));
}

TEST_F(ComponentAnalysisPipeline, StoresTheIntervalCentresAsSamplePositions) {
  pipeline::ComponentAnalysis analysis;
  ComponentAnalysisFeed with;
  // The centres are (101.5 + 102.5) / 2 = 102 and (105 + 107.5) / 2 = 106.25. The second interval
  // is wider, so its centre does not fall on a whole number.
  with.intervals = {MzRange::Interval(101.5, 102.5), MzRange::Interval(105, 107.5)};
  feed(analysis, {project_.left, project_.right}, with);
  Watch log(objects_);
  ASSERT_TRUE(run(analysis, log));
  const auto stored = project_.storage->getComponentAnalyses();
  ASSERT_EQ(stored.size(), 1U);
  std::vector<double> positions;
  project_.storage->getSamplePositions(*stored[0])->getPositions(positions);
  // Exact equality is possible because both centres have an exact binary representation, even in
  // single precision.
  EXPECT_EQ(positions, (std::vector<double>{102, 106.25}));
  EXPECT_EQ(project_.storage->getSamplePositions(*stored[0])->getName().toString(), "SamplePositions of CA");
}

TEST_F(ComponentAnalysisPipeline, DeliversItsObjectListOnceAfterTheLastStep) {
  pipeline::ComponentAnalysis analysis;
  feed(analysis, {project_.left, project_.right}, {});
  Watch log(objects_);
  ASSERT_TRUE(run(analysis, log));
  // One entry means that the port was given a single list during the run, not a partial one first.
  ASSERT_EQ(log.held().size(), 1U);
  EXPECT_GT(log.firstReportHolding(), log.positionOf("status 14/14 Writing component analysis"));
  // Indices count from 0, so size − 1 is the last event: the list is first seen with the final
  // report. The cast keeps the arithmetic signed, like the positions it is compared with.
  EXPECT_EQ(log.firstReportHolding(), static_cast<long>(log.events_.size()) - 1);
}

TEST_F(ComponentAnalysisPipeline, AnIntervalWithoutDataStoresNothing) {
  pipeline::ComponentAnalysis analysis;
  ComponentAnalysisFeed with;
  // The first interval has data and the second has none, so a single empty interval is enough to
  // refuse the whole analysis.
  with.intervals = {MzRange::Interval(101.5, 102.5), MzRange::Interval(200, 201)};
  feed(analysis, {project_.left, project_.right}, with);
  Watch log(objects_);
  // The intervals are not checked for data by canExecute; the error comes up only during the run.
  ASSERT_TRUE(run(analysis, log));
  EXPECT_THAT(log.errors_, testing::ElementsAre("No data for some of the intervals"));
  EXPECT_EQ(project_.resultCount(), 0U);
  EXPECT_TRUE(log.held().empty());
}

TEST_F(ComponentAnalysisPipeline, CancellingStoresNothing) {
  pipeline::ComponentAnalysis analysis;
  feed(analysis, {project_.left, project_.right}, {});
  // The second argument makes this log cancel the run.
  Watch log(objects_, true);
  ASSERT_TRUE(run(analysis, log));
  // Cancelling is neither a failure nor a success: no error is reported, and no finish either.
  EXPECT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_EQ(log.finished_, 0);
  EXPECT_EQ(project_.resultCount(), 0U);
  EXPECT_TRUE(log.held().empty());
}

}  // namespace
}  // namespace tavri::ms::pipeline
