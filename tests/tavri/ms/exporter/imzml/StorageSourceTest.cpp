/*
 * Checks how a StorageSource turns a stored project into the spectra of an imzML export: m/z
 * selection, normalization, centroids, positions, polarity and the refusals of its constructor.
 * The tests start from one four-spot project, change its attributes, spots or transform where
 * needed, build it into a temporary folder and read it back through a source. A source takes a
 * list of spot indices, and getSpectrum() counts positions in that list, so position and spot
 * index can differ. The TempDir is declared first, so it is destroyed after the storage whose file
 * lies in it.
 */
#include "tavri/ms/exporter/imzml/StorageSource.h"

#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/RegistrationSection.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/exporter/imzml/ExportProject.h"

namespace tavri::ms::exporter::imzml {
namespace {

using testing::ElementsAre;
using testing::StrEq;

// lowest() is needed because min() of a floating type is the smallest positive value, not the most
// negative one.
const MzRange::Range kCompleteSpectra{{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()}};

// Axis 100, 101, ..., 105; spot k holds (k + 1) × (1, 2, 3, 4, 5, 6), spot 3 is all zero.
tavri::test::ExportProject storageSourceProject() {
  tavri::test::ExportProject project;
  project.massAxis = {100, 101, 102, 103, 104, 105};
  for (int k = 0; k < 4; ++k) {
    std::vector<float> spectrum;
    for (int bin = 0; bin < 6; ++bin) {
      // The factor k + 1 tells the spots apart by their values: bin 2 holds 3 in spot 0, 6 in spot
      // 1 and 9 in spot 2.
      spectrum.push_back(k == 3 ? 0.0F : static_cast<float>((k + 1) * (bin + 1)));
    }
    project.spectra.push_back(spectrum);
  }
  project.width = 2;
  project.pixelToWorld = tavri::test::exportPixelToWorld();
  return project;
}

TEST(StorageSource, CompleteSpectraServeTheWholeAxisInContinuousMode) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceProject().build(dir.file("p.h5"));
  // The source keeps the order of the region: position 0 gives spot 2, position 1 gives spot 0.
  // Without a normalization the stored values come out unchanged.
  StorageSource source(storage, {2, 0}, kCompleteSpectra, nullptr);

  EXPECT_EQ(source.getSpectrumCount(), 2U);
  EXPECT_TRUE(source.isContinuous());
  EXPECT_FALSE(source.isCentroid());
  EXPECT_FALSE(source.isFtIcr());
  EXPECT_EQ(source.getPolarity(), 2);
  EXPECT_EQ(source.getScanPattern(), 0);
  EXPECT_EQ(source.getSourceFileName(), dir.file("p.h5"));
  const ExportSpectrum first = source.getSpectrum(0);
  EXPECT_EQ(first.spotId, "2");
  EXPECT_THAT(first.mzValues, ElementsAre(100, 101, 102, 103, 104, 105));
  EXPECT_THAT(first.intensities, ElementsAre(3, 6, 9, 12, 15, 18));
  EXPECT_EQ(source.getSpectrum(1).spotId, "0");
}

TEST(StorageSource, NormalisesByTheFactorOfTheProjectSpotIndex) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceProject().build(dir.file("p.h5"));
  // One factor per project spot, not per exported spot: taking factor 0 for export position 0
  // would divide spot 2 by 1 and leave 3, 6, 9, ... in place.
  const auto normalization = storage->addNormalization(ObjectName("TIC"), {1, 2, 3, 4}, 1.0);
  StorageSource source(storage, {2}, kCompleteSpectra, normalization);
  // Spot 2 at export position 0: divided by 3, the nearest floats of 1, 2, 3, ...
  EXPECT_THAT(source.getSpectrum(0).intensities, ElementsAre(1, 2, 3, 4, 5, 6));
  const auto spot1 = StorageSource(storage, {1}, {{100, 100}}, normalization).getSpectrum(0);
  EXPECT_THAT(spot1.intensities, ElementsAre(1.0F));  // 2 ÷ 2
  const auto spot1Next = StorageSource(storage, {1}, {{101, 101}}, normalization).getSpectrum(0);
  EXPECT_THAT(spot1Next.intensities, ElementsAre(2.0F));  // 4 ÷ 2
}

// GoogleTest appends name to the test name, so it has to be unique and made of letters, digits or
// underscores.
struct IntervalCase {
  const char* name;
  MzRange::Range intervals;
  std::vector<double> mz;
};

class StorageSourceIntervals : public testing::TestWithParam<IntervalCase> {};

// Ranges are closed at both ends and handled one after the other, without sorting or merging. So
// 103 to 103 finds 103, {100, 102} and {101, 103} give 101 and 102 twice, and {104, 105} before
// {100, 100} leaves a descending step in the axis.
TEST_P(StorageSourceIntervals, GatherTheAxisValuesInIntervalOrder) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceProject().build(dir.file("p.h5"));
  StorageSource source(storage, {0}, GetParam().intervals, nullptr);
  const ExportSpectrum spectrum = source.getSpectrum(0);
  EXPECT_EQ(source.getExportedMassAxis(), GetParam().mz);
  EXPECT_EQ(spectrum.mzValues, GetParam().mz);
  // Spot 0 holds bin + 1 at m/z 100 + bin.
  std::vector<float> expected;
  for (const double mz : GetParam().mz) {
    expected.push_back(static_cast<float>(mz - 99));
  }
  EXPECT_EQ(spectrum.intensities, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Export, StorageSourceIntervals,
    testing::Values(IntervalCase{"inside", {{101, 102.5}}, {101, 102}},
                    IntervalCase{"aboveAndBelowGiveNothing", {{90, 99}, {103, 103}, {106, 200}}, {103}},
                    IntervalCase{"overlappingRepeatValues", {{100, 102}, {101, 103}}, {100, 101, 102, 101, 102, 103}},
                    IntervalCase{"outOfOrderKeepTheirOrder", {{104, 105}, {100, 100}}, {104, 105, 100}},
                    IntervalCase{"betweenTwoValuesGivesNothing", {{101.2, 101.8}, {102, 102}}, {102}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StorageSource, CentroidIntervalsGiveOnePointPerIntervalInProcessedMode) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceProject().build(dir.file("p.h5"));
  // Two of the four ranges hold no sample: 101.2 to 101.8 falls between two axis values and 90 to
  // 95 lies below the axis. They add no point, so the maximal value count is 2, not 4.
  StorageSource source(storage, {1, 3}, {{100, 101}, {101.2, 101.8}, {102, 105}, {90, 95}}, nullptr);
  source.setCentroidIntervals(true);
  EXPECT_TRUE(source.isCentroid());
  EXPECT_FALSE(source.isContinuous());
  EXPECT_EQ(source.getMaximalValueCount(), 2U);

  const ExportSpectrum spectrum = source.getSpectrum(0);
  // Spot 1: 2, 4 at 100, 101 → (200 + 404) / 6; 6, 8, 10, 12 at 102..105 → 3736 / 36.
  EXPECT_THAT(spectrum.mzValues, ElementsAre(604.0 / 6, 3736.0 / 36));
  // The intensity of a centroid is the largest sample in its range, 4 of (2, 4) and 12 of (6, 8,
  // 10, 12), not the sums 6 and 36 that divide the m/z.
  EXPECT_THAT(spectrum.intensities, ElementsAre(4, 12));
  // Spot 3 is all zero: the m/z of each range's first sample.
  const ExportSpectrum zero = source.getSpectrum(1);
  // An intensity-weighted mean would be 0 / 0 here. The points are kept with intensity 0 instead
  // of being dropped.
  EXPECT_THAT(zero.mzValues, ElementsAre(100, 102));
  EXPECT_THAT(zero.intensities, ElementsAre(0, 0));
}

TEST(StorageSource, PeakSpectraAreNotReducedButReportCentroid) {
  tavri::test::TempDir dir;
  auto project = storageSourceProject();
  project.attributes = {{"SpectraType", "Peaks"}};
  const auto storage = project.build(dir.file("p.h5"));
  StorageSource source(storage, {0}, {{100, 101}}, nullptr);
  // The project already holds peaks, so the request changes no values: samples 1 and 2 both
  // remain. The m/z axis stays shared, which makes the source centroid and continuous at once.
  source.setCentroidIntervals(true);
  EXPECT_TRUE(source.isCentroid());
  EXPECT_TRUE(source.isContinuous());
  EXPECT_THAT(source.getSpectrum(0).intensities, ElementsAre(1, 2));
}

TEST(StorageSource, SquareAxisDropsZerosAndReportsFtIcrProcessed) {
  tavri::test::TempDir dir;
  auto project = storageSourceProject();
  project.attributes = {{"AxisType", "Square"}};
  project.spectra[0] = {0, 5, 0, 0, 7, 0};
  const auto storage = project.build(dir.file("p.h5"));
  StorageSource source(storage, {0, 3}, kCompleteSpectra, nullptr);
  EXPECT_TRUE(source.isFtIcr());
  // Dropping zeros gives each spectrum its own m/z values, so one shared array is impossible even
  // for the complete range. Spot 3 loses all six samples and comes back empty, without an error.
  EXPECT_FALSE(source.isContinuous());
  const ExportSpectrum spectrum = source.getSpectrum(0);
  EXPECT_THAT(spectrum.mzValues, ElementsAre(101, 104));
  EXPECT_THAT(spectrum.intensities, ElementsAre(5, 7));
  EXPECT_TRUE(source.getSpectrum(1).mzValues.empty());
  EXPECT_TRUE(source.getSpectrum(1).intensities.empty());
}

TEST(StorageSource, PixelsCountFromTheSmallestXAndTheLargestY) {
  tavri::test::TempDir dir;
  tavri::test::ExportProject project = storageSourceProject();
  project.spectra.resize(6, std::vector<float>(6, 1.0F));
  project.width = 3;  // pixels (0..2, 0..1)
  const auto storage = project.build(dir.file("p.h5"));
  StorageSource source(storage, {4, 0, 2}, kCompleteSpectra, nullptr);

  // Spot 4 is pixel (1, 1), spot 0 (0, 0), spot 2 (2, 0): x from column 1, larger y on row 1.
  const auto at = [&](std::uint64_t index, double x, double y) {
    const ExportSpectrum spectrum = source.getSpectrum(index);
    EXPECT_EQ(spectrum.pixelPosition(0), x) << index;
    EXPECT_EQ(spectrum.pixelPosition(1), y) << index;
  };
  // The region has smallest column 0 and largest row 1, so x = column - 0 + 1 and y = 1 - row + 1:
  // spot 4 at (1, 1) becomes (2, 1), spot 0 becomes (1, 2) and spot 2 becomes (3, 2).
  at(0, 2, 1);
  at(1, 1, 2);
  at(2, 3, 2);
  const ExportSpectrum spot4 = source.getSpectrum(0);
  EXPECT_EQ(spot4.worldPosition(0), 32.5);
  EXPECT_EQ(spot4.worldPosition(1), 16);
  EXPECT_THAT(source.getPixelSize(), testing::ElementsAre(20, 30, testing::_));
  EXPECT_EQ(source.getPositionOffset()(0), 0);
  EXPECT_EQ(source.getPositionOffset()(1), 0);
}

TEST(StorageSource, PixelsOfAnInexactTransformAreWholeNumbers) {
  tavri::test::TempDir dir;
  tavri::test::ExportProject project = storageSourceProject();
  project.spectra.resize(30, std::vector<float>(6, 1.0F));
  project.width = 5;  // pixels (0..4, 0..5)
  // 0.1, 0.7 and 0.3 have no exact binary form: the inverse brings rounding errors.
  project.pixelToWorld = TransformMatrix();
  project.pixelToWorld(0, 0) = 0.1;
  project.pixelToWorld(1, 1) = 0.7;
  project.pixelToWorld(0, 3) = 0.3;
  project.pixelToWorld(1, 3) = -0.3;
  const auto storage = project.build(dir.file("p.h5"));
  std::vector<std::uint64_t> spots;
  for (std::uint64_t k = 0; k < 30; ++k) spots.push_back(k);
  StorageSource source(storage, spots, kCompleteSpectra, nullptr);
  for (std::uint64_t k = 0; k < 30; ++k) {
    const ExportSpectrum spectrum = source.getSpectrum(k);
    // Spot 7 is column 2, row 1 and must give x = 3, y = 6 - 1 = 5. The comparison is exact,
    // because a value just below 3 would land in column 2 once a writer cuts off the fraction.
    EXPECT_EQ(spectrum.pixelPosition(0), static_cast<double>(k % 5 + 1)) << k;
    EXPECT_EQ(spectrum.pixelPosition(1), static_cast<double>(6 - k / 5)) << k;
  }
}

TEST(StorageSource, TheLastNonInitialRegistrationPlacesTheSpots) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceProject().build(dir.file("p.h5"));
  TransformMatrix shift;
  shift(0, 3) = 1000;
  // The section covers all four spots, and its shift adds to the project's own placement: spot 1
  // in column 1 moves from 32.5 to 1032.5.
  storage->addRegistration({RegistrationSection{{0, 1, 2, 3}, shift}}, ObjectName("Moved"));
  StorageSource source(storage, {1}, kCompleteSpectra, nullptr);
  EXPECT_EQ(source.getSpectrum(0).worldPosition(0), 1032.5);
}

struct PolarityCase {
  const char* name;
  const char* text;
  int polarity;
};

class StorageSourcePolarity : public testing::TestWithParam<PolarityCase> {};

// The text is matched exactly, and one that is neither "Positive" nor "Negative" gives 2, not an
// error.
TEST_P(StorageSourcePolarity, ComesFromTheGlobalAttribute) {
  tavri::test::TempDir dir;
  auto project = storageSourceProject();
  project.attributes = {{"Polarity", GetParam().text}};
  EXPECT_EQ(StorageSource(project.build(dir.file("p.h5")), {0}, kCompleteSpectra, nullptr).getPolarity(),
            GetParam().polarity);
}

INSTANTIATE_TEST_SUITE_P(Export, StorageSourcePolarity,
                         testing::Values(PolarityCase{"positive", "Positive", 0},
                                         PolarityCase{"negative", "Negative", 1},
                                         PolarityCase{"caseMatters", "positive", 2},
                                         PolarityCase{"empty", "", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StorageSource, RefusesAnEmptyRegionAndAMissingProject) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceProject().build(dir.file("p.h5"));
  // The checks run in the constructor, so no getSpectrum() call is needed to get the exception.
  EXPECT_THAT([&] { StorageSource(storage, {}, kCompleteSpectra, nullptr); },
              testing::ThrowsMessage<TavriException>(StrEq("Cannot export an empty region.")));
  EXPECT_THAT([&] { StorageSource(nullptr, {0}, kCompleteSpectra, nullptr); },
              testing::ThrowsMessage<TavriException>(StrEq("Cannot export spectra without a project.")));
}

TEST(StorageSource, RefusesAProjectWithoutRegistration) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceProject().build(dir.file("p.h5"));
  // build() leaves one registration. The assertion below proves that the list is empty, so the
  // refusal cannot stem from a registration left over.
  storage->removeObject(*storage->getRegistration());
  ASSERT_TRUE(storage->getRegistrations().empty());
  EXPECT_THAT([&] { StorageSource(storage, {0}, kCompleteSpectra, nullptr); },
              testing::ThrowsMessage<TavriException>(
                  StrEq("Cannot export spectra of a project without a registration.")));
}

}  // namespace
}  // namespace tavri::ms::exporter::imzml
