/*
 * Checks that a project's storage shows changed names, kinds and outlines at once. The fixture
 * builds a small project with a region r and a region s inside it; the tests change something
 * through one handle and read it back through other handles, through lookups by id or after
 * reopening. A parameterised suite runs the same expectations over several ways of writing a name,
 * so another way of writing needs just an entry in its list. The remaining tests cover adding,
 * moving, removing and retyping regions, and what a snapshot shares with its project.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tests/tavri/ms/storage/hdf5/StoredResultsFixture.h"

namespace tavri::ms::storage::hdf5 {
namespace {

// Names and whether a group holds an outline are read from the file once and then kept: every
// change must show at once, through the handle that made it and through any other handle of the
// same project.
class StorageNames : public test::StoredResultsFixture {
protected:
  // s lies inside r and holds spot 1, one of r's two. The tests use the ids r and s, the names R
  // and S, and the five bins.
  void SetUp() override {
    open(newProject().spots(3, 2).bins(5).region("/Regions", "r", "R", {0, 1}).region("/Regions/r", "s", "S", {1}));
  }
  // Gives null when the object is not a Region; the tests dereference the result unchecked, so the
  // id must name a region.
  std::shared_ptr<Region> region(const std::string& id) {
    return std::dynamic_pointer_cast<Region>(storage().getObject(id));
  }
  std::string nameOf(const std::string& id) { return storage().getObject(id)->getName().toString(); }
};

struct StorageNamesChange {
  const char* name;
  std::function<void(IStorage& storage, StorageObject& region)> change;
};

class StorageNamesChanges : public StorageNames, public testing::WithParamInterface<StorageNamesChange> {};

TEST_P(StorageNamesChanges, ShowAtOnceThroughEveryHandleAndAfterReopening) {
  const auto handle = region("r");
  const auto other = region("r");
  // Reading the name before the change makes sure there is an old one to keep; a stale R would
  // then show below.
  EXPECT_EQ(other->getName().toString(), "R");
  GetParam().change(storage(), *handle);
  EXPECT_EQ(handle->getName().toString(), "Renamed");
  EXPECT_EQ(other->getName().toString(), "Renamed");
  EXPECT_EQ(nameOf("r"), "Renamed");
  EXPECT_EQ(file().getTag(Hdf5Path("/Regions/r"), "name"), "Renamed");
  // After this, names are looked up by id again instead of through the two handles from before.
  reopen();
  EXPECT_EQ(nameOf("r"), "Renamed");
}

INSTANTIATE_TEST_SUITE_P(
    Hdf5, StorageNamesChanges,
    testing::Values(
        StorageNamesChange{"Rename", [](IStorage&, StorageObject& region) { region.setName("Renamed"); }},
        StorageNamesChange{"MetaValue", [](IStorage&, StorageObject& region) { region.setMetaValue("name", "Renamed"); }},
        StorageNamesChange{"MetaInformation",
                           [](IStorage&, StorageObject& region) {
                             // Reads the whole set, edits it and writes it back, where the case
                             // above writes a single value.
                             auto info = region.getMetaInformation();
                             info.setValue("name", "Renamed");
                             region.setMetaInformation(info);
                           }},
        // A copy carries its source's name.
        StorageNamesChange{"CopiedMetaInformation",
                           [](IStorage& storage, StorageObject& region) {
                             const auto source = storage.addMzRange({{1, 2}}, ObjectName("Renamed"));
                             storage.copyMetaInformation(*source, region);
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageNames, NewMovedAndRemovedObjectsKeepTheirOwnNames) {
  EXPECT_EQ(nameOf("s"), "S");
  const auto added = storage().addRegion(*region("r"), ObjectName("Added"), {0});
  EXPECT_EQ(added->getName().toString(), "Added");
  // s leaves r before r is removed below, and keeps its id and name under its new parent.
  storage().moveRegion(*storage().getRootRegion(), *region("s"));
  EXPECT_EQ(nameOf("s"), "S");
  const auto removed = region("r");
  storage().removeObject(*removed);
  EXPECT_THAT([&] { removed->getName(); },
              testing::ThrowsMessage<TavriException>(testing::StrEq("HDF5Storage cache miss for id: r")));
  // The added region lay inside r and went with it, so its handle fails as well, while s, moved
  // out in time, still answers.
  EXPECT_THAT([&] { storage().getName(*added); },
              testing::ThrowsMessage<TavriException>(testing::StrEq("HDF5Storage cache miss for id: " + added->getId())));
  EXPECT_EQ(nameOf("s"), "S");
}

// Lists by kind (the regions, an attribute's values) take each listed group's kind from its entry.
TEST_F(StorageNames, AKindWrittenThroughTheMetaValuesShowsInTheListsByKind) {
  // Leaves r out by its id, so that the expectations name just the regions the test retypes or
  // adds.
  const auto subRegionNames = [&] {
    std::vector<std::string> names;
    for (const auto& listed : storage().getRegions()) {
      if (listed->getId() != "r") names.push_back(listed->getName().toString());
    }
    return names;
  };
  EXPECT_THAT(subRegionNames(), testing::ElementsAre("S"));
  region("s")->setMetaValue("type", "Retyped");
  EXPECT_THAT(subRegionNames(), testing::IsEmpty());
  // The lookup by id must still give a Region here, although the type now reads Retyped; only the
  // list by kind drops it.
  auto info = region("s")->getMetaInformation();
  info.setValue("type", "Region");
  region("s")->setMetaInformation(info);
  EXPECT_THAT(subRegionNames(), testing::ElementsAre("S"));
  const auto added = storage().addRegion(*region("r"), ObjectName("Added"), {0});
  EXPECT_THAT(subRegionNames(), testing::UnorderedElementsAre("S", "Added"));
}

TEST_F(StorageNames, ASnapshotAndItsProjectSeeRenamesOfWhatTheyShare) {
  // One value for each of the fixture's five bins; the numbers themselves play no part.
  const std::vector<double> values(5, 1.0);
  const std::string meanId = region("r")->addMeanSpectrum(nullptr, values, values, values, "Mean", region("r")->getSpots())->getId();
  EXPECT_EQ(nameOf(meanId), "Mean");
  const auto snapshot = storage().createSnapshot();
  // Mean spectra are shared by the snapshot; regions are copied.
  snapshot->getObject(meanId)->setName("Renamed in the snapshot");
  EXPECT_EQ(nameOf(meanId), "Renamed in the snapshot");
  storage().getObject(meanId)->setName("Renamed in the project");
  EXPECT_EQ(snapshot->getObject(meanId)->getName().toString(), "Renamed in the project");
  // r exists twice under the same id by now, so a rename on either side must not reach the other.
  region("r")->setName("Renamed");
  EXPECT_EQ(snapshot->getObject("r")->getName().toString(), "R");
  snapshot->getObject("r")->setName("Renamed in the snapshot");
  EXPECT_EQ(nameOf("r"), "Renamed");
}

TEST_F(StorageNames, OutlinesShowThroughEveryHandleAndAfterReopening) {
  PolygonSet square;
  square.addPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const auto handle = region("s");
  EXPECT_TRUE(region("r")->getPolygons().empty());
  handle->setPolygons(square);
  EXPECT_EQ(region("s")->getPolygons().getPolygons(), square.getPolygons());
  reopen();
  EXPECT_EQ(region("s")->getPolygons().getPolygons(), square.getPolygons());
  EXPECT_TRUE(region("r")->getPolygons().empty());
  // Setting an empty set is how an outline is taken away again.
  region("s")->setPolygons(PolygonSet());
  EXPECT_TRUE(region("s")->getPolygons().empty());
  const auto added = storage().addRegion(*region("r"), ObjectName("Added"), {0}, square);
  EXPECT_EQ(region(added->getId())->getPolygons().getPolygons(), square.getPolygons());
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
