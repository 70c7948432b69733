/*
 * Checks how regions are written to and read from the project file, and what is left when the
 * process dies. Adding a region stores the spots as given, derives the raster and area tags from
 * the spot sizes and sends signals; reading returns the spots as a sorted set. Further tests cover
 * refused spots, listing order, values computed on demand and the hash. The last ones edit in a
 * child process, kill it after a flush or inside one and reopen the file: a flush has to count as
 * a whole or not at all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/regiongraph/RegionGraph.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

// The triangle has six doubles and the four-cornered polygon eight, 14 together. The 3.5 would
// reveal a loss of fractions on the way through the file.
PolygonSet regionStorageTriangleAndSquare() {
  PolygonSet polygons;
  polygons.addPolygon({{0, 0}, {1, 0}, {0, 1}});
  polygons.addPolygon({{2, 2}, {3, 2}, {3, 3.5}, {2, 3}});
  return polygons;
}

TEST(RegionStorage, AddsARegionWithItsSpotsTagsAndOutline) {
  const test::FixedLocalTime clock;
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(3, 2).write());
  auto& storage = *project.storage;
  const auto root = storage.getRootRegion();
  test::SignalLog signals(storage);

  // The name is surrounded by blanks and a tab, and the spots are unsorted with 4 given twice, so
  // the checks below cover trimming, sorting and repeats.
  const auto region = storage.addRegion(*root, ObjectName("  Tumour \t"), {4, 1, 4, 2}, regionStorageTriangleAndSquare());

  ASSERT_TRUE(region);
  EXPECT_EQ(region->getName().toString(), "Tumour");
  const Hdf5Path path = Hdf5Path("/Regions").append(region->getId());
  std::vector<std::uint64_t> stored;
  project.file->readVector(path.append("SpotList"), stored);
  // The file keeps order and repeats; both are dropped when the list is read.
  EXPECT_EQ(stored, (std::vector<std::uint64_t>{4, 1, 4, 2}));
  EXPECT_EQ(storage.getSpotList(*region), SpotList({1, 2, 4}));
  EXPECT_EQ(region->getSpots(), SpotList({1, 2, 4}));
  // Four spots of 50 × 50, counted with repeats.
  EXPECT_EQ(project.file->getTag(path, "Rasters"), "50x50");
  // 4 · 50 · 50 = 10000; the three distinct spots would give 7500.
  EXPECT_EQ(project.file->getTag(path, "Area"), "10000.000000");
  EXPECT_EQ(region->getMetaValue("Area"), "10000.000000");
  EXPECT_EQ(project.file->getTag(path, "type"), "Region");
  EXPECT_EQ(project.file->getTag(path, "Date"), "26-03-05 07:08:09");  // the fixed clock, two-digit year
  // The changed entry comes first, so a listener can hear of a change to a region before it hears
  // that the region was added.
  EXPECT_THAT(signals.entries(),
              ElementsAre("changed Region " + region->getId(), "added Region " + region->getId()));

  // The outline: offsets in doubles, points x then y.
  std::vector<std::uint64_t> offsets;
  std::vector<double> points;
  project.file->readVector(path.append("PolygonOffsets"), offsets);
  project.file->readVector(path.append("PolygonPoints"), points);
  // The second polygon starts behind the triangle's 3 · 2 = 6 doubles.
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 6}));
  EXPECT_EQ(points.size(), 14u);
  const auto outline = region->getPolygons();
  ASSERT_EQ(outline.size(), 2u);
  EXPECT_EQ(outline.getPolygons(), regionStorageTriangleAndSquare().getPolygons());
  EXPECT_EQ(outline.getPaths(), regionStorageTriangleAndSquare().getPaths());

  // An empty outline removes both datasets instead of storing empty ones, and reading without them
  // gives an empty set.
  region->setPolygons(PolygonSet());
  EXPECT_FALSE(project.file->hasElement(path.append("PolygonOffsets")));
  EXPECT_FALSE(project.file->hasElement(path.append("PolygonPoints")));
  EXPECT_TRUE(region->getPolygons().empty());

  EXPECT_EQ(storage.getParentRegion(*region)->getId(), "Regions");
  EXPECT_EQ(storage.getChildRegions(*root).back()->getId(), region->getId());
}

// Spots with the tags expected for them. An empty rasters means that the tag is not written at
// all.
struct RasterCase {
  const char* name;
  std::vector<std::uint64_t> spots;
  std::string rasters;
  std::string area;
};

class RegionRasterTags : public testing::TestWithParam<RasterCase> {};

// Spot sizes of the fixture: spot 0 is 10 × 10, spot 1 is 20 × 20, spot 2 is 10.7 × 10.2,
// every other spot 50 × 50.
TEST_P(RegionRasterTags, FollowTheSpotSizesOfTheInitialRegistration) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl"))
                                       .spots(3, 2)
                                       .spotSizeOf(0, 10, 10)
                                       .spotSizeOf(1, 20, 20)
                                       .spotSizeOf(2, 10.7, 10.2)
                                       .write());
  // The empty outline is passed explicitly, because the short form would make one from the spots.
  const auto region = project.storage->addRegion(*project.storage->getRootRegion(), ObjectName("r"),
                                                 GetParam().spots, PolygonSet());
  const Hdf5Path path = Hdf5Path("/Regions").append(region->getId());
  EXPECT_EQ(project.file->hasTag(path, "Rasters"), !GetParam().rasters.empty());
  // A missing tag reads as an empty text, so this also holds for the case without spots.
  EXPECT_EQ(project.file->getTag(path, "Rasters"), GetParam().rasters);
  // Repeats count in the area but not in the raster list: spots 0, 1, 0 give 100 + 400 + 100 = 600
  // and "10x10,20x20". The list cuts sizes to whole numbers, so 10.7 × 10.2 becomes 10x10, while
  // the area uses the full sizes: 2 · 109.139996 = 218.279992.
  EXPECT_EQ(project.file->getTag(path, "Area"), GetParam().area);
}

// 10.7 and 10.2 are stored as floats: 10.69999980926513671875 × 10.19999980926513671875
// = 109.1399960... per spot.
INSTANTIATE_TEST_SUITE_P(RegionStorage, RegionRasterTags,
                         testing::Values(RasterCase{"noSpots", {}, "", "0.000000"},
                                         RasterCase{"twoSizes", {0, 1, 0}, "10x10,20x20", "600.000000"},
                                         RasterCase{"truncatedSize", {2, 2}, "10x10", "218.279992"},
                                         RasterCase{"sameSizes", {3, 4, 5}, "50x50", "7500.000000"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegionStorage, RefusesSpotsOutsideTheProjectBeforeWriting) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(3, 2).write());
  auto& storage = *project.storage;
  test::SignalLog signals(storage);
  const auto before = project.file->getChildGroups(Hdf5Path("/Regions")).size();
  // Valid spots are 0 to 5. The list begins with a valid one, so the whole list has to be checked
  // before anything is written.
  EXPECT_THAT([&] { storage.addRegion(*storage.getRootRegion(), ObjectName("r"), {0, 6}, PolygonSet()); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Region r: spot 6 is outside the project's 6 spots")));
  EXPECT_EQ(project.file->getChildGroups(Hdf5Path("/Regions")).size(), before);
  // The one node is the root.
  EXPECT_EQ(storage.getRegionGraph()->getNodeCount(), 1u);
  EXPECT_TRUE(signals.entries().empty());
  // The mutex is free again for another thread.
  std::thread other([&] { EXPECT_TRUE(storage.getRootRegion()); });
  // If the mutex were still held, the other thread would block and the test would hang here.
  other.join();
}

TEST(RegionStorage, ListsRegionsDepthFirstWithTheLastSiblingFirst) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl"))
                                       .region("/Regions", "A", "A", {0})
                                       .region("/Regions/A", "A1", "A1", {0})
                                       .region("/Regions", "B", "B", {1})
                                       .write());
  std::vector<std::string> ids;
  for (const auto& region : project.storage->getRegions()) ids.push_back(region->getId());
  // A parent comes before its children, and of the siblings A and B the later one comes first, so
  // A1 follows A at the end.
  EXPECT_EQ(ids, (std::vector<std::string>{"B", "A", "A1"}));
  const auto a = project.storage->getObject("A");
  EXPECT_EQ(std::dynamic_pointer_cast<Region>(a)->getSubRegions().front()->getId(), "A1");
  EXPECT_EQ(std::dynamic_pointer_cast<Region>(project.storage->getObject("A1"))->getFullName(), "Regions/A/A1");
}

TEST(RegionStorage, ReadsSpotListsSortedAndTheSpectraGroupsFromTheSpotCount) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(2, 2).region("/Regions", "r", "r", {3, 1, 3}).write());
  EXPECT_EQ(project.storage->getSpotList(*project.storage->getObject("r")), SpotList({1, 3}));
  // The spectra groups cover the whole project: 2 · 2 spots give 0 to 3.
  EXPECT_EQ(project.storage->getSpotList(*project.storage->getSpectraGroups()), SpotList({0, 1, 2, 3}));
}

TEST(RegionStorage, ComputesAreaAndRastersOfARegionWithoutThem) {
  test::TempDir dir;
  // Regions of the fixture carry no "Area" or "Rasters" of their own.
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(3, 2).region("/Regions", "r", "r", {0, 1, 2, 3}).write());
  const auto region = std::dynamic_pointer_cast<Region>(project.storage->getObject("r"));
  EXPECT_DOUBLE_EQ(region->getArea(), 10000.0);
  EXPECT_EQ(region->getMetaValue("Area"), "10000.000000");
  EXPECT_EQ(region->getRastersText(), "50x50");
  // The computed text was also written to the region's group, so asking for it changes the file.
  EXPECT_EQ(project.file->getTag(Hdf5Path("/Regions/r"), "Rasters"), "50x50");
}

TEST(RegionStorage, HashesTheSetOfSpots) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl"))
                                       .region("/Regions", "a", "A", {1, 0, 1})
                                       .region("/Regions", "b", "B", {0, 1})
                                       .region("/Regions", "e", "E", {})
                                       .write());
  const auto region = [&](const char* id) { return std::dynamic_pointer_cast<Region>(project.storage->getObject(id)); };
  // Spots 0 and 1 hash to 14321194365398451948 (MurmurHash64A's mixing, worked out by hand
  // in a short script); Base64 of its decimal text.
  EXPECT_EQ(region("a")->getHash(), "MTQzMjExOTQzNjUzOTg0NTE5NDg=");
  // Spots {1, 0, 1} and {0, 1} are the same set, so order and repeats do not affect the hash.
  EXPECT_EQ(region("b")->getHash(), region("a")->getHash());
  EXPECT_EQ(region("e")->getHash(), "MA==");  // the text "0"
}

// Regions added one by one with a flush after every 25, as an editing session saves; the
// process is killed after the given number of regions, with nothing closed. What was flushed
// is kept.
class RegionStorageKilled : public testing::TestWithParam<std::uint64_t> {};

TEST_P(RegionStorageKilled, KeepsEveryRegionFlushedBeforeTheKill) {
  test::TempDir dir;
  const std::string file = test::TestProject(dir.file("p.tvl")).spots(3, 2).write();
  const std::uint64_t added = GetParam();
  // Declared outside the function the child runs; as a local there, it would be destroyed at the
  // function's end and close the project before the kill.
  test::OpenedProject project;  // still open when the child is killed
  ASSERT_EQ(test::runAndKill([&] {
              project = test::openProject(file);
              for (std::uint64_t i = 0; i < added; ++i) {
                project.storage->addRegion(*project.storage->getRootRegion(), ObjectName("r" + std::to_string(i)),
                                           {i % 6}, regionStorageTriangleAndSquare());
                // i starts at 0, so the first flush follows r24.
                if ((i + 1) % 25 == 0) project.storage->flush();
              }
            }),
            128 + SIGKILL);
  // The result comes back as text: "opened" shows that the file could be opened, and the names
  // after it are the flushed regions that were not found.
  const std::string answer = test::answerOfChildProcess([&] {
    const auto reopened = test::openProject(file);
    std::set<std::string> names;
    for (const auto& region : reopened.storage->getRegions()) names.insert(region->getName().toString());
    std::string missing;
    // Integer division rounds down to the last flush: 60 gives 50, 1013 gives 1000, and 13 gives
    // 0, where the file merely has to open. Regions added after the last flush are not looked at.
    for (std::uint64_t i = 0; i < added / 25 * 25; ++i) {
      if (names.count("r" + std::to_string(i)) == 0) missing += " r" + std::to_string(i);
    }
    return "opened; missing:" + missing;
  });
  EXPECT_EQ(answer, "opened; missing:");
}

// None of the numbers is a multiple of 25, so each run has unflushed regions when it is killed.
INSTANTIATE_TEST_SUITE_P(Flushes, RegionStorageKilled, testing::Values(13, 60, 512, 1013));

// Adds regions r<from> … r<to - 1> and flushes.
void regionStorageAddAndFlush(IStorage& storage, std::uint64_t from, std::uint64_t to) {
  // i % 6 stays within the six spots of the 3 × 2 projects used here.
  for (std::uint64_t i = from; i < to; ++i) {
    storage.addRegion(*storage.getRootRegion(), ObjectName("r" + std::to_string(i)), {i % 6},
                      regionStorageTriangleAndSquare());
  }
  storage.flush();
}

// The names of the regions of a reopened project, in order.
std::string regionStorageNames(const std::string& file) {
  return test::answerOfChildProcess([&] {
    const auto reopened = test::openProject(file);
    // The set sorts names as text, r0 r1 r10 r11 and so on, so an expected text has to be built in
    // the same way.
    std::set<std::string> names;
    for (const auto& region : reopened.storage->getRegions()) names.insert(region->getName().toString());
    std::string text;
    for (const auto& name : names) text += name + " ";
    return text;
  });
}

// The same, killed inside the second flush, at a share of its writes (measured first on a copy:
// region ids are random, so the count may differ by a few; a flush that ended before the kill
// left a mark).
class RegionStorageKilledInAFlush : public testing::TestWithParam<double> {};

TEST_P(RegionStorageKilledInAFlush, KeepsExactlyTheRegionsOfTheFlushBefore) {
  test::TempDir dir;
  const std::string file = test::TestProject(dir.file("p.tvl")).spots(3, 2).write();
  // Counting on a copy leaves the file of the real run as it was.
  std::filesystem::copy_file(file, dir.file("count.tvl"));
  const std::uint64_t writes = std::stoull(test::answerOfChildProcess([&] {
    const auto project = test::openProject(dir.file("count.tvl"));
    regionStorageAddAndFlush(*project.storage, 0, 25);
    // 0 sets no kill, as this child goes on to return its count. The call stands between the two
    // flushes, just as in the run that is killed.
    JournaledFile::killBeforeWrite(0);
    regionStorageAddAndFlush(*project.storage, 25, 50);
    return std::to_string(JournaledFile::getWriteCount());
  }));
  // At least 1, since 0 would set no kill; the share 0.0 thus stops before the first write. With
  // 200 writes, 0.3 stops before write 60.
  const auto killAt = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(GetParam() * static_cast<double>(writes)));
  test::OpenedProject project;  // still open when the child is killed
  ASSERT_EQ(test::runAndKill([&] {
              project = test::openProject(file);
              regionStorageAddAndFlush(*project.storage, 0, 25);
              // Set after the first flush has returned, so r0 to r24 are already saved when the
              // kill strikes.
              JournaledFile::killBeforeWrite(killAt);
              regionStorageAddAndFlush(*project.storage, 25, 50);
              // Reached if the second flush ended before the kill. The child is killed after the
              // function in that case, so the status is the same and this mark alone tells the two
              // apart.
              std::ofstream(dir.file("flushed"));
            }),
            128 + SIGKILL);
  std::string expected;
  // With the mark all 50 regions are expected, without it the first 25. The comparison below is
  // exact, so a partly saved second batch fails as much as a lost first one.
  const std::uint64_t kept = std::filesystem::exists(dir.file("flushed")) ? 50 : 25;
  std::set<std::string> names;
  for (std::uint64_t i = 0; i < kept; ++i) names.insert("r" + std::to_string(i));
  for (const auto& name : names) expected += name + " ";
  EXPECT_EQ(regionStorageNames(file), expected) << "killed before write " << killAt << " of about " << writes;
}

// The largest share stays well below 1, which leaves room for a write count that differs a little
// from the measured one.
INSTANTIATE_TEST_SUITE_P(Writes, RegionStorageKilledInAFlush, testing::Values(0.0, 0.3, 0.6, 0.9));

}  // namespace
}  // namespace tavri::ms::storage::hdf5
