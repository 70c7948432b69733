/*
 * Tests StorageSource, which offers an existing .tvl project as a source for an import. Each test
 * describes a small project with TestProject, writes it into a temporary directory, opens it as a
 * storage and compares what a StorageSource over it reports with what was written: regions,
 * attribute values, metadata, optical images, spectra with their grid positions, and m/z ranges.
 * The TempDir is declared before the storage, so it outlives the storage that uses its file.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/importer/StorageAttributes.h"
#include "tavri/ms/importer/StorageSource.h"
#include "tavri/ms/importer/StorageSourceRegion.h"
#include "tavri/ms/io/AttributeRegionValueImport.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::importer {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Spot s of a TestProject lies at column s % width, row s / width of a 50 × 50 µm raster; its
// spectrum is 1000 s + bin on the axis 100, 100.5, ...
std::shared_ptr<IStorage> storageSourceOpen(const tavri::test::TestProject& project) {
  // The file is written here, so whatever shapes the project must be set on it before this call;
  // later changes go through the returned storage.
  return tavri::test::openProject(project.write()).storage;
}

// Lists the given level alone, in order; children need a call of their own.
std::vector<std::string> storageSourceNames(const std::vector<std::shared_ptr<Region>>& regions) {
  std::vector<std::string> names;
  for (const auto& region : regions) names.push_back(region->getName());
  return names;
}

// Returns the first region of that name and throws when there is none, so a misspelt name fails
// the test with a message instead of a null pointer. The ms:: is needed because plain Region means
// the importer's class here.
std::shared_ptr<ms::Region> storageSourceStored(IStorage& storage, const std::string& name) {
  for (const auto& region : storage.getRegions()) {
    if (region->getName().toString() == name) return region;
  }
  throw std::out_of_range("no region " + name);
}

// "attribute=value text" of every entry.
std::vector<std::string> storageSourceEntries(const Region& region) {
  std::vector<std::string> texts;
  for (const auto& entry : region.getAttributeEntries()) {
    texts.push_back(entry->getName() + "=" + entry->getValue()->toString());
  }
  return texts;
}

// The root itself is handed over only because it has no sub-regions; with some, they take its
// place, as the next test shows. The source's name is the file name without its extension, and a
// region's initial name is its stored id, not the name shown to users.
TEST(StorageSource, ARootWithoutSubRegionsIsOneRegionWithAllSpots) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceOpen(tavri::test::TestProject(dir.file("Kidney.tvl")).spots(3, 2).bins(4));
  const StorageSource source(storage);
  EXPECT_EQ(source.getName(), "Kidney");
  ASSERT_EQ(source.getRegions().size(), 1u);
  const Region& root = *source.getRegions()[0];
  EXPECT_EQ(root.getName(), "Regions");
  EXPECT_EQ(root.getInitialName(), storage->getRootRegion()->getId());
  EXPECT_EQ(root.getSpots(), (std::set<SpotId>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(root.getIgnore(), 0);
  EXPECT_EQ(source.getNumberOfSpectra(), 6u);
  EXPECT_EQ(source.getFileName(), dir.file("Kidney.tvl"));

  const MetaInformation& meta = source.getMetaInformation();
  EXPECT_EQ(meta.getValue("Source/File"), dir.file("Kidney.tvl"));
  EXPECT_EQ(meta.getValue("Source/Name"), "StorageSource");
  EXPECT_EQ(meta.getValue("Source/Description"), "Tavri .tvl file");
  EXPECT_EQ(meta.getValue("Source/Number of spectra in dataset"), "6");
  EXPECT_TRUE(source.getOpticalImages().empty());
}

// Cortex and Medulla become the top level in place of the root, with Glomeruli nested below
// Cortex. Spot 5 lies in none of them and so appears in no region's spots. The value 3 is assigned
// to R1 alone and the value high to R3, so each entry can be traced to the region that holds it.
TEST(StorageSource, BuildsTheRegionTreeWithTheValuesEachRegionHolds) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceOpen(tavri::test::TestProject(dir.file("Kidney.tvl"))
                                             .spots(3, 2)
                                             .bins(4)
                                             .region("/Regions", "R1", "Cortex", {0, 1, 2})
                                             .region("/Regions/R1", "R2", "Glomeruli", {1})
                                             .region("/Regions", "R3", "Medulla", {3, 4})
                                             .attribute("A1", "Grade", 1)
                                             .attributeValue("A1", "V1", "3", {"R1"})
                                             .attributeValue("A1", "V2", "high", {"R3"}));
  // Set through the open storage before the source is built, so that the source finds the colour
  // when it builds its regions.
  storageSourceStored(*storage, "Cortex")->setMetaValue("Color", "#00ff00");
  const StorageSource source(storage);

  ASSERT_EQ(storageSourceNames(source.getRegions()), (std::vector<std::string>{"Cortex", "Medulla"}));
  const Region& cortex = *source.getRegions()[0];
  EXPECT_EQ(cortex.getInitialName(), storageSourceStored(*storage, "Cortex")->getId()) << "the id is the import's key";
  EXPECT_EQ(cortex.getSpots(), (std::set<SpotId>{0, 1, 2}));
  EXPECT_EQ(cortex.getColor(), "#00ff00");
  EXPECT_EQ(source.getRegions()[1]->getColor(), "") << "no colour stored";
  ASSERT_EQ(storageSourceNames(cortex.getChildren()), std::vector<std::string>{"Glomeruli"});
  EXPECT_EQ(cortex.getChildren()[0]->getSpots(), std::set<SpotId>{1});

  EXPECT_THAT(storageSourceEntries(cortex), ElementsAre("Grade=3"));
  EXPECT_TRUE(storageSourceEntries(*cortex.getChildren()[0]).empty()) << "an inherited value is not the region's own";
  // A name that is no number stays as text, which the import's type check then skips.
  EXPECT_THAT(storageSourceEntries(*source.getRegions()[1]), ElementsAre("Grade=-- invalid --"));
  EXPECT_EQ(source.getAttributes()->size(), 1u);
  EXPECT_EQ(source.getAttributes()->getAttributes()[0]->getName(), "Grade");
}

// Both constructors check their arguments at once. The id handed to a StorageSourceRegion must be
// that of the stored region, and the root's id is not Other.
TEST(StorageSource, RefusesANullStorageAndARegionOfAnotherId) {
  EXPECT_THAT([] { StorageSource(std::shared_ptr<IStorage>()); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("Object storage is null.")));
  tavri::test::TempDir dir;
  const auto storage = storageSourceOpen(tavri::test::TestProject(dir.file("p.tvl")).spots(2, 1).bins(2));
  EXPECT_THAT([&] { StorageSourceRegion(storage->getRootRegion(), "Other", PolygonSet(), {}); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("Ids have to be equal. (region->getId() == id)")));
}

// A region that carries metadata in the Source group was itself imported, and its origin is
// carried along under a group named after it. File and Name keep their keys there, while the value
// of Produced by becomes Importer. The entries without a region name describe the project being
// read, so its own Source/Name stays StorageSource.
TEST(StorageSource, KeepsTheProvenanceOfImportedRegions) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceOpen(tavri::test::TestProject(dir.file("Kidney.tvl"))
                                             .spots(3, 2)
                                             .bins(4)
                                             .region("/Regions", "R1", "Slide 1", {0, 1, 2})
                                             .region("/Regions", "R2", "Drawn", {3}));
  const auto imported = storageSourceStored(*storage, "Slide 1");
  imported->setMetaValue("Source/Name", "ImzMlSource");
  imported->setMetaValue("Source/File", "/data/slide1.imzML");
  imported->setMetaValue("Produced by", "Tavri Lab 2.1");
  storageSourceStored(*storage, "Drawn")->setMetaValue("Produced by", "Drawing");  // no "Source" group: ignored
  const StorageSource source(storage);

  std::map<std::string, std::string> meta;
  for (const auto& [key, value] : source.getMetaInformation().getValues()) meta[key] = value;
  // Compares the whole map, so an extra entry, such as one for the region Drawn, fails the test as
  // well.
  EXPECT_EQ(meta, (std::map<std::string, std::string>{
                      {"Source/Description", "Tavri .tvl file"},
                      {"Source/File", dir.file("Kidney.tvl")},
                      {"Source/Name", "StorageSource"},
                      {"Source/Number of spectra in dataset", "6"},
                      {"Source/Region \"Slide 1\" imported from/File", "/data/slide1.imzML"},
                      {"Source/Region \"Slide 1\" imported from/Importer", "Tavri Lab 2.1"},
                      {"Source/Region \"Slide 1\" imported from/Name", "ImzMlSource"},
                  }));
}

struct OverviewCase {
  const char* name;
  std::vector<std::string> marks;  // "Overview Image" of the images in stored order; "" for none
  std::vector<int> expectedOrder;  // positions in stored order
};

class StorageSourceOverview : public testing::TestWithParam<OverviewCase> {};

TEST_P(StorageSourceOverview, OnlyAnImageMarkedExactlyTrueMovesFirst) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceOpen(tavri::test::TestProject(dir.file("p.tvl")).spots(2, 1).bins(2));
  // World to pixel halves x and shifts y by 7, so its inverse doubles x and shifts y by −7, the
  // values expected at the end. Using both a scale and a shift tells the two directions apart.
  TransformMatrix world2Px;
  world2Px(0, 0) = 0.5;
  world2Px(1, 3) = 7;
  // The image data is the image's own name, one letter long, so data that got separated from its
  // name during the reordering would show.
  for (const char* name : {"A", "B", "C"}) {
    storage->addOpticalImage(ObjectName(name), ImageRecord{{name[0]}, ".png"}, invertTransform(world2Px), world2Px,
                             {0});
  }
  // Marks and expected positions refer to the order in which the storage returns the images, which
  // need not be the order in which they were added. The expected names are therefore looked up in
  // this list.
  const auto stored = storage->getOpticalImages();
  for (std::size_t k = 0; k < stored.size(); ++k) {
    if (!GetParam().marks[k].empty()) stored[k]->setMetaValue("Overview Image", GetParam().marks[k]);
  }
  const StorageSource source(storage);
  std::vector<std::string> order, expected;
  for (const auto& image : source.getOpticalImages()) order.push_back(image.name);
  for (const int k : GetParam().expectedOrder) expected.push_back(stored[k]->getName().toString());
  EXPECT_EQ(order, expected);
  const SourceOpticalImage& first = source.getOpticalImages()[0];
  EXPECT_EQ(first.imageData, std::vector<char>{first.name[0]});
  EXPECT_EQ(first.imageType, ".png");
  EXPECT_DOUBLE_EQ(first.transform(0, 0), 2.0) << "pixel to world: the inverse of the stored world to pixel";
  EXPECT_DOUBLE_EQ(first.transform(1, 3), -7.0);
}

// When two images are marked, only the first moves to the front; the second keeps its place among
// the rest, giving 1, 0, 2. Other spellings such as True or 1 leave the order as stored.
INSTANTIATE_TEST_SUITE_P(
    StorageSource, StorageSourceOverview,
    testing::Values(OverviewCase{"noneMarked", {"", "", ""}, {0, 1, 2}},
                    OverviewCase{"secondMarked", {"", "true", ""}, {1, 0, 2}},
                    OverviewCase{"capitalised", {"", "True", ""}, {0, 1, 2}},
                    OverviewCase{"one", {"", "1", ""}, {0, 1, 2}},
                    OverviewCase{"twoMarked", {"", "true", "true"}, {1, 0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpectraTypeCase {
  const char* name;
  const char* stored;  // nullptr: no "SpectraType"
  int expected;
};

class StorageSourceSpectraType : public testing::TestWithParam<SpectraTypeCase> {};

TEST_P(StorageSourceSpectraType, IsPeakListsOnlyForExactlyPeaks) {
  tavri::test::TempDir dir;
  // A named project, because the tag is set only when the case has one; a null pointer leaves it
  // out altogether instead of storing an empty text.
  tavri::test::TestProject project(dir.file("p.tvl"));
  project.spots(2, 1).bins(2);
  if (GetParam().stored) project.rootTag("SpectraType", GetParam().stored);
  EXPECT_EQ(StorageSource(storageSourceOpen(project)).getSpectraType(), GetParam().expected);
}

// The match is exact and case-sensitive: Peaks gives 0, while a different spelling, another type
// or a missing tag gives 1.
INSTANTIATE_TEST_SUITE_P(StorageSource, StorageSourceSpectraType,
                         testing::Values(SpectraTypeCase{"peaks", "Peaks", 0},
                                         SpectraTypeCase{"lowerCase", "peaks", 1},
                                         SpectraTypeCase{"lineSpectra", "LineSpectrum", 1},
                                         SpectraTypeCase{"missing", nullptr, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Spot 5 on a raster 3 wide lies at column 5 % 3 = 2 and row 5 / 3 = 1, and its intensities start
// at 1000 × 5. The axis runs in steps of 0.5, so its four values end at 100 + 3 × 0.5 = 101.5. The
// raster's 50 µm appear as the scale of its transform.
TEST(StorageSource, ReadsTheSpectrumOfASpotWithItsGridPosition) {
  tavri::test::TempDir dir;
  const StorageSource source(storageSourceOpen(tavri::test::TestProject(dir.file("p.tvl")).spots(3, 2).bins(4)));
  const ImportedSpectrum spectrum = source.getSpectrum(5);  // column 2, row 1
  EXPECT_EQ(spectrum.mzValues, (std::vector<double>{100, 100.5, 101, 101.5}));
  EXPECT_EQ(spectrum.intensities, (std::vector<float>{5000, 5001, 5002, 5003}));
  EXPECT_EQ(spectrum.spotName, "Spectrum");
  EXPECT_EQ(spectrum.rasterId, 0u);
  EXPECT_EQ(spectrum.x, 2u);
  EXPECT_EQ(spectrum.y, 1u);

  const SourceMassAxis axis = source.getSpectrumMassRange(3);
  EXPECT_EQ(axis.minMz, 100.0);
  EXPECT_EQ(axis.maxMz, 101.5);
  EXPECT_EQ(axis.dataPoints, 4u);
  EXPECT_EQ(source.getRasterTransform(0)(0, 0), 50.0);
}

// A shift of the grid and the column then expected for spot 4. Its world x is 4 × 50 = 200, which
// the shift leaves alone.
struct GridCase {
  const char* name;
  double gridOffset;  // moves the pixel grid; spot 4 lies at world x 200
  std::uint64_t expectedX;
};

class StorageSourceGrid : public testing::TestWithParam<GridCase> {};

// A position between two pixels goes to the nearest, and one exactly halfway to the higher. The
// half case is exact in binary floating point, since 225, 50 and 4.5 are all representable, so it
// does test the tie.
TEST_P(StorageSourceGrid, RoundsHalfUp) {
  tavri::test::TempDir dir;
  const StorageSource source(storageSourceOpen(
      tavri::test::TestProject(dir.file("p.tvl")).spots(5, 1).bins(2).pixelGridOffsetBy(GetParam().gridOffset, 0)));
  EXPECT_EQ(source.getSpectrum(4).x, GetParam().expectedX);
}

// (200 - offset) / 50: 225 / 50 = 4.5, 224.995 / 50 = 4.4999.
INSTANTIATE_TEST_SUITE_P(StorageSource, StorageSourceGrid,
                         testing::Values(GridCase{"half", -25.0, 5}, GridCase{"justBelowHalf", -24.995, 4},
                                         GridCase{"onTheGrid", 0.0, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Building the source succeeds although some spots have no valid position; the error comes when
// such a spot's spectrum is read. With the grid moved by 100, spot 0 would lie at (0 − 100) / 50 =
// −2, which an unsigned grid position cannot hold. Spot 2 is the first on the grid, and spot 4 has
// no raster at all.
TEST(StorageSource, ASpotOffItsRasterHasNoGridPosition) {
  tavri::test::TempDir dir;
  const StorageSource source(storageSourceOpen(
      tavri::test::TestProject(dir.file("p.tvl")).spots(5, 1).bins(2).pixelGridOffsetBy(100, 0).spotWithoutRaster(4)));
  EXPECT_EQ(source.getSpectrum(2).x, 0u);  // (100 - 100) / 50
  EXPECT_THAT([&] { source.getSpectrum(0); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::StrEq("Spot 0 lies before the origin of its raster")));
  EXPECT_THAT([&] { source.getSpectrum(4); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Spot 4 lies in no measurement raster")));
}

// Spots 2 and 3 form raster 1. Spot 2 comes first, so its size of 30.7 × 20.2 sets the step, cut
// to 30 and 20, and spot 3 with the usual size is not consulted. Raster 0 keeps the 50 × 50 of its
// spots, and raster 7, which holds no spot, falls back to spot 0.
TEST(StorageSource, TheRasterStepIsTheSpotSizeOfTheRastersFirstSpot) {
  tavri::test::TempDir dir;
  const StorageSource source(storageSourceOpen(
      tavri::test::TestProject(dir.file("p.tvl")).spots(4, 1).bins(2).rasterOf(2, 1).rasterOf(3, 1).spotSizeOf(2, 30.7, 20.2)));
  EXPECT_EQ(source.getRasterStep(1), (std::pair<std::uint64_t, std::uint64_t>{30, 20})) << "truncated";
  EXPECT_EQ(source.getRasterStep(0), (std::pair<std::uint64_t, std::uint64_t>{50, 50}));
  EXPECT_EQ(source.getRasterStep(7), (std::pair<std::uint64_t, std::uint64_t>{50, 50})) << "no spot: spot 0's size";
}

// A peak list and an m/z range are stored in different ways, yet both count among the storage's
// m/z ranges and both are copied. The prefix is the source's name, taken from Kidney.tvl, which
// tells the copies apart from ranges of the target project.
TEST(StorageSource, CopiesItsMzRangesUnderItsName) {
  tavri::test::TempDir dir;
  const auto storage = storageSourceOpen(tavri::test::TestProject(dir.file("Kidney.tvl")).spots(2, 1).bins(4));
  const auto positions = storage->addSamplePositions(ObjectName("Axis"), {100, 100.5, 101, 101.5});
  storage->addPeakList(*positions, {1, 3}, ObjectName("Peaks A"));
  storage->addMzRange({boost::numeric::interval<double>(100, 101)}, ObjectName("Lipids"));
  const auto target = storageSourceOpen(tavri::test::TestProject(dir.file("new.tvl")).spots(2, 1).bins(4));
  StorageSource source(storage);
  // The map from spots to spectra may be empty here, because m/z ranges do not refer to spots.
  source.addCustomData(*target, {});
  std::vector<std::string> names;
  for (const auto& range : target->getMzRanges()) names.push_back(range->getName().toString());
  EXPECT_THAT(names, testing::UnorderedElementsAre("Kidney: Peaks A", "Kidney: Lipids"));
  EXPECT_EQ(storage->getMzRanges().size(), 2u) << "the source project is left as it was";
}

}  // namespace
}  // namespace tavri::ms::importer
