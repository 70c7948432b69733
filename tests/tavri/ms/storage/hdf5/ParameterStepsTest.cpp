/*
 * Applies single schema steps to project files of an older layout and checks what they leave in
 * the file. A test writes a file with LegacyProject at a chosen version, opens it as an HDF5File
 * and calls apply directly. The result is read back as tags and datasets, or compared with a text
 * dump of the file. Before a dump the HDF5File goes out of its inner block, so the file is closed
 * when the dump opens it by name. Steps that cannot run are held to the exact text of their
 * exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/storage/hdf5/ComponentAnalysisTypesChange.h"
#include "tavri/ms/storage/hdf5/FtAxisType.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/JoinConsecutiveChange.h"
#include "tavri/ms/storage/hdf5/SnapshotInfoChange.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::HasSubstr;

// What an analysis of schema 23 says about itself, and what the step makes of it.
struct AnalysisTypeCase {
  // Becomes the last part of the test's name, so it must be unique and may hold only letters,
  // digits and underscores.
  const char* name;
  // Compared with regard to case: "PCA" keeps its type, while "pca" falls to the other one.
  const char* algorithm;
  const char* mode;       // "" for no tag
  const char* denoising;  // "" for no tag
  // "PCA" for exactly that algorithm; the other spellings and algorithms in the table, "NMF" among
  // them, give "PLSA".
  const char* type;
  // 0 for "Maximum", 1 for "Mean" and also for a missing tag.
  std::int32_t intervalMode;
  // Rises from 1 for "Weak" to 4 for "Very Strong". 0 stands for "None" and also for a text the
  // step does not know, such as "very strong" in lower case.
  std::int32_t strength;  // -1: no dataset
};

class ComponentAnalysisTypes : public testing::TestWithParam<AnalysisTypeCase> {
protected:
  // GoogleTest makes a new fixture for each case, so the same file name can be used in every one
  // without a clash.
  test::TempDir dir_;
};

TEST_P(ComponentAnalysisTypes, TypeAndParametersBecomeData) {
  const auto& param = GetParam();
  const std::string fileName = test::LegacyProject(dir_.file("p.tvl"))
                                   .version(23)
                                   .normalization("tic", "Total Ion Count", {1, 1, 1, 1, 1, 1})
                                   .componentAnalysis("ca", param.algorithm, "tic", param.mode, param.denoising)
                                   .write();
  HDF5File file(fileName, false);
  EXPECT_TRUE(ComponentAnalysisTypesChange().apply(file).success);
  const Hdf5Path analysis("/ComponentAnalyses/ca");
  EXPECT_EQ(file.getTag(analysis, "type"), param.type);
  // The analysis was given the bare id "tic"; the dataset holds the full path of that
  // normalisation.
  EXPECT_EQ(file.getString(analysis.append("NormalizationId")), "/SpectraGroups/InitialMeasurement/Normalizations/tic");
  // No case expects -1, so a read that left the variable untouched would fail the comparison
  // below.
  std::int32_t mode = -1;
  file.readValue(analysis.append("IntervalProcessingMode"), mode);
  EXPECT_EQ(mode, param.intervalMode);
  // Checks both directions: the dataset must exist when a strength is expected and be absent
  // otherwise. The assertion ends the test before a missing dataset is read.
  ASSERT_EQ(file.hasElement(analysis.append("SmoothingStrength")), param.strength >= 0);
  if (param.strength >= 0) {
    std::int32_t strength = -1;
    file.readValue(analysis.append("SmoothingStrength"), strength);
    EXPECT_EQ(strength, param.strength);
  }
}

// As an example, "lowerCasePca" differs from "PCA" in case and becomes "PLSA", its "Mean" gives
// mode 1 and its "Weak" gives strength 1. The rows "lowerCaseDenoising" and "noDenoising" keep two
// cases apart: an unknown text writes 0, a missing tag writes no dataset.
INSTANTIATE_TEST_SUITE_P(
    Migration, ComponentAnalysisTypes,
    testing::Values(AnalysisTypeCase{"pca", "PCA", "Maximum", "Very Strong", "PCA", 0, 4},
                    AnalysisTypeCase{"lowerCasePca", "pca", "Mean", "Weak", "PLSA", 1, 1},
                    AnalysisTypeCase{"noMode", "PLSA", "", "Medium", "PLSA", 1, 2},
                    AnalysisTypeCase{"lowerCaseDenoising", "PCA", "Maximum", "very strong", "PCA", 0, 0},
                    AnalysisTypeCase{"noDenoising", "PCA", "Maximum", "", "PCA", 0, -1},
                    AnalysisTypeCase{"strong", "NMF", "Maximum", "Strong", "PLSA", 0, 3},
                    AnalysisTypeCase{"none", "PCA", "Maximum", "None", "PCA", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class ParameterSteps : public testing::Test {
protected:
  std::string folder() const { return dir_.path().string(); }
  test::TempDir dir_;
};

// A model with a normalisation gets its path, one without gets a TargetNormValue of 1.0 instead,
// and both LDA models get mode 0.
TEST_F(ParameterSteps, ModelsGetNormalisationAndModeButNewerAnalysesAreLeftAlone) {
  const std::string fileName = test::LegacyProject(dir_.file("p.tvl"))
                                   .version(23)
                                   .normalization("tic", "Total Ion Count", {1, 1, 1, 1, 1, 1})
                                   .ldaModel("lda", "LDA", "tic")
                                   .ldaModel("plain", "LDA without normalisation", "")
                                   .write();
  {
    HDF5File file(fileName, false);
    // Written by a newer program: already typed, no datasets added.
    test::addObject(file, "/ComponentAnalyses/newer", "PCA", "", {{"Tool/Parameters/Algorithm", "PLSA"}});
    // The two further model types are treated differently: "SvmModel" gets mode 1 and no
    // normalisation entry, "StructuralSvmModel" gets nothing.
    test::addObject(file, "/ClassificationModels/svm", "SvmModel");
    test::addObject(file, "/ClassificationModels/structural", "StructuralSvmModel");
    EXPECT_TRUE(ComponentAnalysisTypesChange().apply(file).success);
  }
  // The step's file object is closed by now, so the dump reads what really reached the file.
  const std::string layout = test::dumpProjectLayout(folder(), fileName);
  EXPECT_THAT(layout, HasSubstr("/ClassificationModels/lda/IntervalProcessingMode = 0\n"
                                "/ClassificationModels/lda/NormalizationId = "
                                "/SpectraGroups/InitialMeasurement/Normalizations/tic\n"));
  // The dump lists paths in order, so one unbroken piece of it also proves what is absent. No
  // NormalizationId stands between the two datasets of "plain", and "newer" keeps the type PCA
  // without new datasets although its algorithm tag says PLSA.
  EXPECT_THAT(layout, HasSubstr("/ClassificationModels/plain/IntervalProcessingMode = 0\n"
                                "/ClassificationModels/plain/TargetNormValue = 1.0\n"
                                "/ClassificationModels/structural StructuralSvmModel\n"
                                "/ClassificationModels/svm SvmModel\n"
                                "/ClassificationModels/svm/IntervalProcessingMode = 1\n"
                                "/ComponentAnalyses -\n"
                                "/ComponentAnalyses/newer PCA\n"
                                "/Labels -\n"));
}

// Both collections may be absent and the step still reports success, unlike the join step, which
// throws without its collection.
TEST_F(ParameterSteps, MissingCollectionsAreSkipped) {
  HDF5File file(test::LegacyProject(dir_.file("p.tvl")).version(23).write(), false);
  file.remove(Hdf5Path("/ComponentAnalyses"));
  file.remove(Hdf5Path("/ClassificationModels"));
  EXPECT_TRUE(ComponentAnalysisTypesChange().apply(file).success);
}

// A range made from given intervals gets joinConsecutiveBins = 0. A range with an empty interval
// text gets no such dataset.
TEST_F(ParameterSteps, OnlyRangesOfGivenIntervalsStopJoiningBins) {
  const std::string fileName = test::LegacyProject(dir_.file("p.tvl"))
                                   .version(24)
                                   .thresholdRange("given", "100.0-100.5")
                                   .thresholdRange("empty", "")
                                   .write();
  {
    HDF5File file(fileName, false);
    // The interval text is the same in all three, so only type and tag decide. The correlation
    // range is recognised by its own tag alone, and the hypothesis test range is left unchanged
    // even with intervals.
    for (const auto& [id, type, tag] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"correlation", "CorrelationMzRange", "Tool/Input Data/Correlate on/m/z intervals"},
             {"correlationWrongTag", "CorrelationMzRange", "Tool/Input Data/mz intervals"},
             {"hypothesis", "HypothesisTestMzRange", "Tool/Input Data/mz intervals"}}) {
      test::addObject(file, "/MzRanges/" + id, type, "", {{tag, "100.0-100.5"}});
    }
    EXPECT_TRUE(JoinConsecutiveChange().apply(file).success);
  }
  const std::string layout = test::dumpProjectLayout(folder(), fileName);
  // Upper case sorts before lower case, so joinConsecutiveBins would stand between Values and
  // threshold. Its absence there for "empty" and its presence for "given" are both covered by this
  // one text.
  EXPECT_THAT(layout, HasSubstr("/MzRanges/correlation CorrelationMzRange\n"
                                "/MzRanges/correlation/joinConsecutiveBins = 0\n"
                                "/MzRanges/correlationWrongTag CorrelationMzRange\n"
                                "/MzRanges/empty ThresholdMzRange\n"
                                "/MzRanges/empty/Values = 1.0 2.0 3.0 4.0\n"
                                "/MzRanges/empty/threshold = 0.5\n"
                                "/MzRanges/given ThresholdMzRange\n"
                                "/MzRanges/given/Values = 1.0 2.0 3.0 4.0\n"
                                "/MzRanges/given/joinConsecutiveBins = 0\n"
                                "/MzRanges/given/threshold = 0.5\n"
                                "/MzRanges/hypothesis HypothesisTestMzRange\n"
                                "/OpticalImages -\n"));
}

// The failure arrives as an exception from listing the child groups, not as a result whose success
// is false.
TEST_F(ParameterSteps, WithoutMzRangesTheJoinStepFails) {
  HDF5File file(test::LegacyProject(dir_.file("p.tvl")).version(24).write(), false);
  file.remove(Hdf5Path("/MzRanges"));
  EXPECT_THAT([&] { JoinConsecutiveChange().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
                  "HDF5File::getChildGroups : Cannot open group /MzRanges: object 'MzRanges' doesn't exist")));
}

struct AxisTypeCase {
  const char* name;
  // Values of the global mass axis, in ascending order; their number also sets the number of bins
  // in the first spectrum.
  std::vector<double> axis;
  // The expected tag. For "reciprocalSteps" the reciprocals are 0.01, 0.00875, 0.0075, 0.00625 and
  // 0.005, falling by 0.00125 each time, which gives "Square". A single point has no step at all
  // and counts as "Constant".
  const char* type;
};

class FtAxisTypes : public testing::TestWithParam<AxisTypeCase> {
protected:
  test::TempDir dir_;
};

TEST_P(FtAxisTypes, TheRootRecordsTheSpacingOfTheGlobalAxis) {
  // One bin of the spectra per value of the axis.
  const std::string fileName = test::LegacyProject(dir_.file("p.tvl"))
                                   .version(25)
                                   .massAxis(GetParam().axis)
                                   .firstSpectrum(std::vector<double>(GetParam().axis.size(), 1.0))
                                   .write();
  HDF5File file(fileName, false);
  // The empty path is the root. The tag must be missing beforehand, or the check after the step
  // would prove nothing.
  EXPECT_FALSE(file.hasTag(Hdf5Path(), "AxisType"));
  EXPECT_TRUE(FtAxisType().apply(file).success);
  EXPECT_EQ(file.getTag(Hdf5Path(), "AxisType"), GetParam().type);
}

// Linear: steps 10, 20, 30, 40; square: equal steps of 1 / (m/z) between 100 and 200.
INSTANTIATE_TEST_SUITE_P(
    Migration, FtAxisTypes,
    testing::Values(AxisTypeCase{"equalSteps", {100, 100.5, 101, 101.5, 102}, "Constant"},
                    AxisTypeCase{"growingSteps", {100, 110, 130, 160, 200}, "Linear"},
                    AxisTypeCase{"reciprocalSteps", {100, 1 / 0.00875, 1 / 0.0075, 160, 200}, "Square"},
                    AxisTypeCase{"onePoint", {150}, "Constant"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterSteps, WithoutGlobalMassAxisTheAxisStepFails) {
  HDF5File file(test::LegacyProject(dir_.file("p.tvl")).version(25).write(), false);
  // Removes just the dataset of the axis, so the exception has to name the dataset and not a group
  // above it.
  file.remove(Hdf5Path("/SamplePositions/GlobalMassAxis/SamplePositions"));
  EXPECT_THAT([&] { FtAxisType().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
                  "HDF5File::readVector : Cannot open dataset /SamplePositions/GlobalMassAxis/SamplePositions: object "
                  "'SamplePositions' doesn't exist")));
}

// The step moves the view state into a new group "info" below the snapshot; name and type end up
// in both places.
TEST_F(ParameterSteps, SnapshotsKeepTheirViewStateInInfo) {
  const std::string fileName = test::LegacyProject(dir_.file("p.tvl"))
                                   .version(26)
                                   .region("/Regions", "A", "A", {0})
                                   .snapshot("s1", "First view", "/Regions/A")
                                   .write();
  {
    HDF5File file(fileName, false);
    // A value beyond 32,000 characters lives in a linked dataset; the copy in "info" is whole.
    file.setTag(Hdf5Path("/Snapshots/s1"), "View/Layout", std::string(40000, 'x'));
    EXPECT_TRUE(SnapshotInfoChange().apply(file).success);
    EXPECT_EQ(file.getTag(Hdf5Path("/Snapshots/s1/info"), "View/Layout"), std::string(40000, 'x'));
    // The value is moved, not copied: the snapshot itself no longer has the tag.
    EXPECT_FALSE(file.hasTag(Hdf5Path("/Snapshots/s1"), "View/Layout"));
    // Takes the long value out again, which keeps the attribute dump short and lets the last check
    // find a linked dataset that was left behind.
    file.removeTag(Hdf5Path("/Snapshots/s1/info"), "View/Layout");
  }
  // View/Zoom has left the snapshot and shows up only in the dump of "info" that follows.
  EXPECT_EQ(test::dumpAttributes(folder(), fileName, "/Snapshots/s1"), "name = First view\ntype = Snapshot\n");
  EXPECT_EQ(test::dumpAttributes(folder(), fileName, "/Snapshots/s1/info"),
            "View/Zoom = 2\nname = First view\ntype = Snapshot\n");
  // No dataset left behind by the long value that moved.
  EXPECT_THAT(test::dumpProjectLayout(folder(), fileName), testing::Not(HasSubstr("x" + std::string(10, 'x'))));
}

// The snapshot of a version 27 file already has its "info" group. The step creates the group
// without looking for an existing one, so it cannot be repeated on a snapshot it has already
// changed.
TEST_F(ParameterSteps, AnExistingInfoGroupStopsTheSnapshotStep) {
  HDF5File file(test::LegacyProject(dir_.file("p.tvl")).version(27).snapshot("s1", "View", "/Regions").write(), false);
  EXPECT_THAT([&] { SnapshotInfoChange().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
                  "HDF5File::createGroup : Cannot create group /Snapshots/s1/info: name already exists")));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
