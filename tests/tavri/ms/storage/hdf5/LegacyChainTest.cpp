#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tavri/ms/storage/hdf5/SchemaUpgrade.h"
#include "tavri/ms/storage/migration/StorageMigration.h"
#include "tavri/utils/StringUtils.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/InterruptedSave.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

constexpr char kLegacyChainNormalizations[] = "/SpectraGroups/InitialMeasurement/Normalizations/";

// The project every version writes: three normalisations, an LDA model on "Median", tagged
// regions (one without spots above one with), mean spectra, snapshots, an analysis, an m/z
// range and a peak list on a 3 x 2 raster of unit pixels.
test::LegacyProject legacyChainProject(const std::string& fileName, std::uint64_t version) {
  return test::LegacyProject(fileName)
      .version(version)
      .normalization("tic", "Total Ion Count", {2, 2, 2, 2, 2, 2}, 5.0)
      .normalization("rms", "Root Mean Square", {1, 2, 3, 4, 5, 6})
      .normalization("median", "Median", {6, 5, 4, 3, 2, 1})
      .ldaModel("lda", "Median model", "median")
      .tag(1, "N1")
      .tag(2, "N2")
      .region("/Regions", "A", "A", {0, 1}, "1,2")
      .region("/Regions/A", "B", "B", {1}, version >= 29 ? "" : "2")
      .region("/Regions", "C", "C", {})
      .region("/Regions/C", "D", "D", {4})
      .meanSpectrum("/Regions/A", "msMedian", "Mean spectrum, median", "median")
      .meanSpectrum("/Regions/A", "msNone", "Mean spectrum", "")
      .snapshot("s1", "First view", "/Regions/A")
      .snapshot("s2", "Second view", "/Regions/C/D")
      .componentAnalysis("ca", "PCA", "tic", "Maximum", "Weak")
      .thresholdRange("tr", "100.0-100.5")
      .peakList("pl");
}

double legacyChainValue(HDF5File& file, const std::string& path) {
  double value = 0.0;
  file.readValue(Hdf5Path(path), value);
  return value;
}

std::vector<std::string> legacyChainChildren(HDF5File& file, const std::string& path) {
  std::vector<std::string> names;
  for (const auto& id : file.getChildElements(Hdf5Path(path))) names.push_back(id.toString());
  return names;
}

class LegacyChain : public testing::Test {
protected:
  std::string convert(std::uint64_t version) {
    const std::string fileName = legacyChainProject(dir_.file("v" + std::to_string(version) + ".tvl"), version).write();
    tavri::test::RecordingCallback reports;
    const ChangeResult result = convertProjectFile(fileName, reports);
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(reports.events_.back(), "finished");
    return fileName;
  }

  test::TempDir dir_;
};

TEST_F(LegacyChain, VersionNineteenConvertsWithEveryValue) {
  const std::string fileName = convert(19);
  HDF5File file(fileName, false);
  EXPECT_EQ(readSchemaVersion(file), 32u);
  const Hdf5Path root;
  EXPECT_EQ(file.getTag(root, "affected by bug"), "TVL-2896");
  EXPECT_EQ(file.getTag(root, "name"), " (potentially invalid)");
  EXPECT_EQ(file.getTag(root, "AxisType"), "Constant");

  // Collections of version 32.
  EXPECT_THAT(legacyChainChildren(file, "/"),
              ElementsAre("AttributeRegions", "Bookmarks", "ClassificationModels", "ComponentAnalyses", "Labels",
                          "MeanSpectra", "MeasurementRasterIndices", "MzRanges", "OpticalImages", "Regions",
                          "Registrations", "SamplePositions", "SpectraGroups", "StorageSnapshots", "Version"));

  // Normalisations: repaired copies, marks and target values. Target values from the first
  // spectrum 1, 2, 3, 4 over each first factor: TIC 10 / 2; repaired RMS over 2: sqrt(30 / 4) / 2;
  // repaired Median: median of (1, 2, 3, 4) / 12 = 5/24. The marked ones were renamed one step
  // earlier, so their names match no rule any more: target value 1, and so for the model.
  const std::string n = kLegacyChainNormalizations;
  EXPECT_THAT(legacyChainChildren(file, n), ElementsAre("median", "medianfixed", "rms", "rmsfixed", "tic"));
  EXPECT_DOUBLE_EQ(legacyChainValue(file, n + "tic/TargetValue"), 5.0);
  EXPECT_DOUBLE_EQ(legacyChainValue(file, n + "rms/TargetValue"), 1.0);
  EXPECT_DOUBLE_EQ(legacyChainValue(file, n + "median/TargetValue"), 1.0);
  EXPECT_DOUBLE_EQ(legacyChainValue(file, n + "rmsfixed/TargetValue"), std::sqrt(7.5) / 2.0);
  EXPECT_DOUBLE_EQ(legacyChainValue(file, n + "medianfixed/TargetValue"), 5.0 / 24.0);
  EXPECT_EQ(file.getTag(Hdf5Path(n + "rms"), "name"), "Root Mean Square (potentially invalid)");
  EXPECT_EQ(file.getTag(Hdf5Path(n + "median"), "affected by bug"), "TVL-2896");
  EXPECT_EQ(file.getTag(Hdf5Path(n + "medianfixed"), "name"), "Median");
  EXPECT_EQ(file.getTag(Hdf5Path(n + "tic"), "affected by bug"), "");
  std::vector<double> repaired;
  file.readVector(Hdf5Path(n + "medianfixed/Values"), repaired);
  EXPECT_EQ(repaired, (std::vector<double>{12, 20, 24, 24, 20, 12}));

  // The model: renamed collection, marked, its normalisation by id and target value.
  const Hdf5Path lda("/ClassificationModels/lda");
  EXPECT_EQ(file.getTag(lda, "name"), "Median model (potentially invalid)");
  EXPECT_EQ(file.getTag(lda, "Tool/Input Data/NormalizationID"), "median");
  EXPECT_EQ(file.getTag(lda, "Tool/Parameters/Normalization"), "Median");
  EXPECT_EQ(file.getString(lda.append("NormalizationId")), "median");
  EXPECT_DOUBLE_EQ(legacyChainValue(file, "/ClassificationModels/lda/TargetNormValue"), 1.0);
  std::int32_t mode = -1;
  file.readValue(lda.append("IntervalProcessingMode"), mode);
  EXPECT_EQ(mode, 0);

  // Mean spectra in their collection, indexed by their region.
  EXPECT_THAT(legacyChainChildren(file, "/MeanSpectra"), ElementsAre("msMedian", "msNone"));
  EXPECT_THAT(legacyChainChildren(file, "/MeanSpectra/msMedian"),
              ElementsAre("Intensities", "NormalizationId", "RegionId"));
  EXPECT_EQ(file.getString(Hdf5Path("/MeanSpectra/msMedian/NormalizationId")), "median");
  EXPECT_EQ(file.getString(Hdf5Path("/MeanSpectra/msNone/RegionId")), "A");
  EXPECT_EQ(file.getTag(Hdf5Path("/MeanSpectra/msMedian"), "affected by bug"), "TVL-2896");
  EXPECT_EQ(file.getTag(Hdf5Path("/MeanSpectra/msNone"), "affected by bug"), "");
  EXPECT_EQ(file.getString(Hdf5Path("/Regions/A/MeanSpectra/median")), "msMedian");
  EXPECT_EQ(file.getString(Hdf5Path("/Regions/A/MeanSpectra/noNormalization")), "msNone");

  // Attributes from the tags: N1 and N2 on A only (B carried N2 below A).
  std::map<std::string, std::string> attributes;
  for (const auto& id : file.getChildGroups(Hdf5Path("/AttributeRegions"))) {
    const Hdf5Path attribute = Hdf5Path("/AttributeRegions").append(id);
    EXPECT_EQ(file.getTag(attribute, "type"), "AttributeRegion");
    const auto values = file.getChildGroups(attribute);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(file.getTag(attribute.append(values.front()), "type"), "AttributeValueRegion");
    EXPECT_EQ(file.getTag(attribute.append(values.front()), "name"), "true");
    EXPECT_THAT(legacyChainChildren(file, attribute.append(values.front()).append("Regions").toString()),
                ElementsAre(Hdf5Id("A").hashed().toString()));
    attributes[file.getTag(attribute, "name")] = file.getTag(Hdf5Path("/Regions/A"), "Attributes/" + id.toString());
    EXPECT_EQ(attributes[file.getTag(attribute, "name")], values.front().toString());
    EXPECT_FALSE(file.hasTag(Hdf5Path("/Regions/A/B"), "Attributes/" + id.toString()));
  }
  EXPECT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes.count("N1"), 1u);

  // Bookmarks with their view state in "info", references by id.
  EXPECT_EQ(file.getTag(Hdf5Path("/Bookmarks/s1"), "type"), "Bookmark");
  EXPECT_EQ(file.getTag(Hdf5Path("/Bookmarks/s1/info"), "View/Zoom"), "2");
  EXPECT_FALSE(file.hasTag(Hdf5Path("/Bookmarks/s1"), "View/Zoom"));
  EXPECT_EQ(file.getString(Hdf5Path("/Bookmarks/s1/Region")), "A");
  EXPECT_EQ(file.getString(Hdf5Path("/Bookmarks/s2/Region")), "D");

  // The analysis, the range and the peak list.
  EXPECT_EQ(file.getTag(Hdf5Path("/ComponentAnalyses/ca"), "type"), "PCA");
  std::int32_t strength = -1;
  file.readValue(Hdf5Path("/ComponentAnalyses/ca/SmoothingStrength"), strength);
  EXPECT_EQ(strength, 1);
  std::int32_t join = -1;
  file.readValue(Hdf5Path("/MzRanges/tr/joinConsecutiveBins"), join);
  EXPECT_EQ(join, 0);
  const std::string positions = file.getString(Hdf5Path("/MzRanges/pl/SamplePositionsId"));
  EXPECT_EQ(positions.size(), 36u);
  EXPECT_EQ(file.getTag(Hdf5Path("/MzRanges/pl").append(positions), "type"), "SamplePositions");
  EXPECT_THAT(legacyChainChildren(file, "/SpectraGroups/InitialMeasurement"),
              ElementsAre("Normalizations", "images", "spectra"));
}

TEST_F(LegacyChain, VersionNineteenRegionsGetOutlinesFromTheirSpots) {
  const std::string fileName = convert(19);
  // Pixels of unit size: the borders lie half a pixel around each spot; C has no spots, D below it has.
  const std::string layout = test::dumpProjectLayout(dir_.path().string(), fileName);
  EXPECT_THAT(layout, HasSubstr("/Regions/A/B/PolygonOffsets = 0\n"));
  EXPECT_THAT(layout, HasSubstr("/Regions/C Region\n/Regions/C/D Region\n/Regions/C/D/PolygonOffsets = 0\n"));
  EXPECT_THAT(layout, testing::Not(HasSubstr("/Regions/C/PolygonPoints")));
  HDF5File file(fileName, false);
  std::vector<double> points;
  file.readVector(Hdf5Path("/Regions/A/PolygonPoints"), points);
  ASSERT_EQ(points.size(), 8u);
  std::set<std::pair<double, double>> corners;
  for (std::size_t at = 0; at < points.size(); at += 2) corners.emplace(points[at], points[at + 1]);
  EXPECT_THAT(corners, UnorderedElementsAre(std::make_pair(-0.5, -0.5), std::make_pair(1.5, -0.5),
                                            std::make_pair(1.5, 0.5), std::make_pair(-0.5, 0.5)));
}

TEST_F(LegacyChain, VersionNineteenOpensAndTheObjectMigrationCompletesIt) {
  const auto project = test::openProject(convert(19));
  const auto storage = project.storage;
  migration::StorageMigration migration(storage);
  ASSERT_TRUE(migration.isNeeded());
  ASSERT_TRUE(migration.run());
  EXPECT_FALSE(migration.isNeeded());

  // Every region carries its date; the schema step left the tag dictionary's own date alone.
  const auto date = AttributeRegion::findByName(storage, "Date");
  ASSERT_TRUE(date);
  for (const auto& region : storage->getRegions()) {
    const auto value = date->getValueOfRegion(*region, false);
    ASSERT_TRUE(value) << region->getId();
    EXPECT_EQ(value->getName().toString(), "2012-05-16 09:30:00");
  }
  // The tag attributes got the outline of their only member, A.
  const std::string outlineOfA = test::dumpPolygonSet(storage->getPolygons(*storage->getObject("A")));
  for (const char* name : {"N1", "N2"}) {
    const auto attribute = AttributeRegion::findByName(storage, name);
    ASSERT_TRUE(attribute) << name;
    EXPECT_EQ(test::dumpPolygonSet(attribute->getPolygons()), outlineOfA) << name;
  }
  // The model's normalisation ("Median", renamed and so of target value 1), in six decimals.
  EXPECT_EQ(storage->getObject("lda")->getMetaValue("TargetNormValue"), "1.000000");
  EXPECT_EQ(storage->getGlobalMetaInformation().getValue("StorageMigrations/TargetNormValueMigration"), "true");
}

// Every version from 16 on, written as that version's program left the project, ends in the
// same version-32 layout; what a version already had is kept, what it lacked is added.
class LegacyChainFromEveryVersion : public LegacyChain, public testing::WithParamInterface<std::uint64_t> {};

// Converted, a project of an older version is stamped as a new one is: killed in a save and moved
// with its journal to another file system, it goes back to its last save, where the journal of a
// project without a stamp would be set aside. h5py reads it with its user block.
TEST_F(LegacyChain, AConvertedProjectIsStampedAndFoundByItsJournalWhereverItGoes) {
  const std::string fileName = convert(31);
  ASSERT_EQ(test::readFileBytes(fileName).substr(0, 8), "TVLSTMP1");
  const std::string saved = test::regionsOrRefusal(fileName);
  ASSERT_THAT(saved, testing::EndsWith(" regions"));
  std::filesystem::copy_file(fileName, dir_.file("count.tvl"));
  const std::uint64_t writes = test::addRegionsAndKill(dir_.file("count.tvl"), 0, 6, 6, 0);
  test::addRegionsAndKill(fileName, 0, 6, 6, writes / 2);
  const std::string moved = test::moveWithJournalToAnotherFileSystem(fileName);
  EXPECT_EQ(test::regionsOrRefusal(moved), saved);
  EXPECT_FALSE(std::filesystem::exists(JournaledFile::getJournalName(moved) + ".stale"));
  EXPECT_EQ(test::runH5py(dir_.path().string(), "print(h5py.File(sys.argv[1], 'r').userblock_size)\n", moved), "512\n");
}

TEST_P(LegacyChainFromEveryVersion, EndsInTheCurrentLayout) {
  const std::uint64_t version = GetParam();
  const std::string fileName = convert(version);
  HDF5File file(fileName, false);
  EXPECT_EQ(readSchemaVersion(file), 32u);
  for (const char* collection : {"/AttributeRegions", "/Bookmarks", "/ClassificationModels", "/MeanSpectra",
                                 "/StorageSnapshots"}) {
    EXPECT_TRUE(file.hasElement(Hdf5Path(collection))) << collection;
  }
  for (const char* gone : {"/LDAModels", "/ClasificationModels", "/Snapshots", "/PropertyRegions"}) {
    EXPECT_FALSE(file.hasElement(Hdf5Path(gone))) << gone;
  }
  EXPECT_EQ(file.hasTag(Hdf5Path(), "affected by bug"), version <= 19);
  EXPECT_EQ(file.hasElement(Hdf5Path(std::string(kLegacyChainNormalizations) + "rmsfixed")), version <= 19);
  EXPECT_TRUE(file.hasElement(Hdf5Path("/Regions/A/PolygonPoints")));
  EXPECT_EQ(file.getTag(Hdf5Path(), "AxisType"), "Constant");
  EXPECT_EQ(file.getChildGroups(Hdf5Path("/AttributeRegions")).size(), 2u);
  EXPECT_EQ(file.getString(Hdf5Path("/ClassificationModels/lda/NormalizationId")), "median");
  EXPECT_TRUE(file.hasElement(Hdf5Path("/ClassificationModels/lda/TargetNormValue")));
  EXPECT_EQ(file.getString(Hdf5Path("/MeanSpectra/msMedian/RegionId")), "A");
  EXPECT_EQ(file.getTag(Hdf5Path("/Bookmarks/s1"), "type"), "Bookmark");
  EXPECT_TRUE(file.hasElement(Hdf5Path("/Bookmarks/s1/info")));
  EXPECT_EQ(file.getString(Hdf5Path("/Bookmarks/s1/Region")), "A");
  EXPECT_EQ(file.getTag(Hdf5Path("/ComponentAnalyses/ca"), "type"), "PCA");
  EXPECT_TRUE(file.hasElement(Hdf5Path("/MzRanges/tr/joinConsecutiveBins")));
  EXPECT_TRUE(file.hasElement(Hdf5Path("/MzRanges/pl/SamplePositionsId")));
  EXPECT_FALSE(file.hasElement(Hdf5Path("/SpectraGroups/InitialMeasurement/SamplePositions")));
}

TEST_P(LegacyChainFromEveryVersion, OpensAsAStorageThatTheObjectMigrationCompletes) {
  const auto project = test::openProject(convert(GetParam()));
  const auto storage = project.storage;
  EXPECT_EQ(storage->getRegions().size(), 4u);
  EXPECT_EQ(storage->getLdaModels().size(), 1u);
  EXPECT_EQ(storage->getAttributeRegions().size(), 2u);
  EXPECT_EQ(storage->getBookmarks().size(), 2u);
  EXPECT_EQ(storage->getNormalizations().size(), GetParam() <= 19 ? 5u : 3u);
  migration::StorageMigration migration(storage);
  EXPECT_TRUE(migration.isNeeded());
  EXPECT_TRUE(migration.run());
  EXPECT_FALSE(migration.isNeeded());
  EXPECT_EQ(storage->getAttributeRegions().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Migration, LegacyChainFromEveryVersion, testing::Range<std::uint64_t>(16, 33),
                         [](const auto& info) { return "version" + std::to_string(info.param); });

}  // namespace
}  // namespace tavri::ms::storage::hdf5
