/*
 * Checks what removing an object does to the file, the object lookup, the region graph and the
 * signals. The fixture holds a chain of three nested regions, an attribute whose one value is
 * linked to the two inner regions, and a single sample positions object. Each test takes hold of
 * what it needs, starts a signal log, removes one object and then compares the signals and the
 * remaining state. The order of the signals matters, since links are dissolved before the objects
 * they join are reported as removed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/regiongraph/RegionGraph.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/RegionTreeFixture.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

class RemoveObject : public testing::Test {
protected:
  test::TempDir dir_;
  // The file lies in dir_ and storage_ refers to an object held by project_, so the three must
  // stay declared in this order.
  test::OpenedProject project_ = test::openProject(test::TestProject(dir_.file("p.tvl"))
                                                       .region("/Regions", "r", "R", {0})
                                                       .region("/Regions/r", "r1", "R1", {0})
                                                       .region("/Regions/r/r1", "r2", "R2", {0})
                                                       .attribute("organ", "Organ", 0)
                                                       .attributeValue("organ", "kidney", "Kidney", {"r1", "r2"})
                                                       .typedGroup("/SamplePositions", "positions", "SamplePositions", "P")
                                                       .write());
  IStorage& storage_ = *project_.storage;
};

TEST_F(RemoveObject, RemovesAnObjectOnceAndHarmlesslyAgain) {
  // The shared pointer keeps the object alive after its removal, so it can still be questioned and
  // passed to removeObject a second time.
  const auto positions = storage_.getObject("positions");
  ASSERT_TRUE(positions);
  test::SignalLog signals(storage_);
  storage_.removeObject(*positions);
  EXPECT_FALSE(project_.file->hasElement(Hdf5Path("/SamplePositions/positions")));
  EXPECT_FALSE(storage_.getObject("positions"));
  EXPECT_FALSE(positions->exists());
  // After a removal through the storage exists() turns false, yet isRemoved() stays false; the two
  // do not mirror each other.
  EXPECT_FALSE(positions->isRemoved());
  EXPECT_THAT(signals.entries(), ElementsAre("removed SamplePositions positions"));
  // Harmless again; observers must bear a second signal.
  storage_.removeObject(*positions);
  EXPECT_THAT(signals.entries(),
              ElementsAre("removed SamplePositions positions", "removed SamplePositions positions"));
}

TEST_F(RemoveObject, RemovesARegionWithItsSubtreeDeepestFirst) {
  const auto region = storage_.getObject("r");
  // Fetched before the removal so that its list of regions can be checked afterwards.
  const auto kidney = std::dynamic_pointer_cast<AttributeValueRegion>(storage_.getObject("kidney"));
  test::SignalLog signals(storage_);
  storage_.removeObject(*region);
  const std::string kidneyLink = " to AttributeValueRegion kidney";
  // The subtree r ⊃ r1 ⊃ r2 is taken from the bottom up, and each region loses its link to the
  // value before it goes. Region r never had the value, so it has no unlink entry.
  EXPECT_THAT(test::structuralSignals(signals), ElementsAre("unlinked Region r2" + kidneyLink, "removed Region r2",
                                             "unlinked Region r1" + kidneyLink, "removed Region r1",
                                             "removed Region r"));
  for (const char* id : {"r", "r1", "r2"}) {
    EXPECT_FALSE(storage_.getObject(id)) << id;
    EXPECT_FALSE(storage_.getRegionGraph()->hasNode(id)) << id;
  }
  EXPECT_FALSE(project_.file->hasElement(Hdf5Path("/Regions/r")));
  // The value itself outlives its regions: it ends up with no members but keeps its node in the
  // graph.
  EXPECT_TRUE(kidney->getRegions().empty());
  EXPECT_TRUE(storage_.getRegionGraph()->hasNode("kidney"));
  EXPECT_TRUE(storage_.getChildRegions(*storage_.getRootRegion()).empty());
}

TEST_F(RemoveObject, RemovesAnAttributeWithItsValues) {
  const auto attribute = storage_.getObject("organ");
  test::SignalLog signals(storage_);
  storage_.removeObject(*attribute);
  // Members in the order of their hashed names, then the value, then the attribute.
  const auto entries = test::structuralSignals(signals);
  // Two unlinked regions, one value and one attribute make four entries. The ASSERT guards the
  // iterator range and the indices used below.
  ASSERT_EQ(entries.size(), 4u);
  // The order of these two follows hashed names and is not fixed by the test, whereas the
  // positions of the last two entries are.
  EXPECT_THAT(std::vector<std::string>(entries.begin(), entries.begin() + 2),
              testing::UnorderedElementsAre("unlinked Region r1 to AttributeValueRegion kidney",
                                            "unlinked Region r2 to AttributeValueRegion kidney"));
  EXPECT_EQ(entries[2], "removed AttributeValueRegion kidney");
  EXPECT_EQ(entries[3], "removed AttributeRegion organ");
  EXPECT_FALSE(storage_.getRegionGraph()->hasNode("organ"));
  EXPECT_FALSE(storage_.getRegionGraph()->hasNode("kidney"));
  EXPECT_TRUE(storage_.getAttributeRegions().empty());
  EXPECT_TRUE(project_.file->getChildGroups(Hdf5Path("/AttributeRegions")).empty());
  EXPECT_FALSE(attribute->isRemoved());
  // The regions forgot the value.
  for (const char* id : {"r1", "r2"}) EXPECT_FALSE(storage_.getObject(id)->hasMetaValue("Attributes/organ")) << id;
}

TEST_F(RemoveObject, EmitsNothingInsideABulkChange) {
  storage_.setBulkChange(true);
  // The log starts after the bulk change is switched on, so it covers just the removal and the
  // switching off.
  test::SignalLog signals(storage_);
  storage_.removeObject(*storage_.getObject("r"));
  EXPECT_TRUE(signals.entries().empty());
  storage_.setBulkChange(false);
  // A single global signal stands in for the separate entries that removing r and its subtree
  // emits outside a bulk change.
  EXPECT_THAT(signals.entries(), ElementsAre("global"));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
