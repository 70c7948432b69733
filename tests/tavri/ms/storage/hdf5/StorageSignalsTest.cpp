/*
 * Pins down which signals a storage emits, how often, and what a slot can already see when it
 * runs. Outside a bulk change a modification is announced by its own signal. Between opening and
 * closing a bulk change these are held back, and each close emits one global change instead. Slots
 * query the storage during the emission, so the order of updating state and emitting is part of
 * the behaviour under test.
 */
#include <boost/signals2/connection.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

// The log is attached last, after the project is open, so it records only what the test itself
// does. It is also destroyed first, while the storage it listens to still exists.
class StorageSignals : public testing::Test {
protected:
  test::TempDir dir_;
  test::OpenedProject project_ = test::openProject(test::TestProject(dir_.file("p.tvl")).write());
  IStorage& storage_ = *project_.storage;
  test::SignalLog signals_{storage_};
};

TEST_F(StorageSignals, NestedBulkChangesEmitOnlyOneGlobalChangePerClose) {
  storage_.setBulkChange(true);
  storage_.setBulkChange(true);
  // Adding a region, changing its value and setting global values would each be announced on their
  // own, but inside the bulk change none of them adds an entry.
  const auto region = storage_.addRegion(*storage_.getRootRegion(), ObjectName("r"), {0}, PolygonSet());
  region->setMetaValue("Color", "#ff0000");
  storage_.setGlobalMetaInformation(MetaInformation(MetaInformation::Values{{"Key", "value"}}));
  storage_.setBulkChange(false);
  // Bulk changes are counted, so after two opens the first close still leaves one open. That close
  // already emits its global change, hence two entries in the end.
  EXPECT_TRUE(storage_.isInBulkChange());
  storage_.setBulkChange(false);
  EXPECT_FALSE(storage_.isInBulkChange());
  EXPECT_THAT(signals_.entries(), ElementsAre("global", "global"));
}

TEST_F(StorageSignals, ClosingWithoutOpeningEmitsOnceAndKeepsTheCounterAtZero) {
  // If the counter went below zero here, the next open would only bring it back to zero and its
  // changes would not be held back.
  storage_.setBulkChange(false);
  EXPECT_THAT(signals_.entries(), ElementsAre("global"));
  EXPECT_FALSE(storage_.isInBulkChange());
}

TEST_F(StorageSignals, GlobalChangeSlotsStillSeeTheClosingBulkChange) {
  std::vector<bool> seen;
  // Declared after the vector the slot writes to, so it disconnects before that vector is
  // destroyed.
  const boost::signals2::scoped_connection connection =
      storage_.globalChange.connect([&] { seen.push_back(storage_.isInBulkChange()); });
  storage_.setBulkChange(true);
  storage_.setBulkChange(false);
  // The signal goes out before the counter is lowered, so a slot can tell that the change closes a
  // bulk change. A single element also shows that opening emits nothing.
  EXPECT_EQ(seen, (std::vector<bool>{true}));
}

TEST_F(StorageSignals, GlobalMetaInformationEmitsOutsideABulkChange) {
  storage_.setGlobalMetaInformation(MetaInformation(MetaInformation::Values{{"Produced by", "test"}}));
  EXPECT_THAT(signals_.entries(), ElementsAre("global"));
  EXPECT_EQ(storage_.getGlobalMetaInformation().getValue("Produced by"), "test");
  // A default path addresses the root of the file, where global values are stored as tags.
  EXPECT_EQ(project_.file->getTag(Hdf5Path(), "Produced by"), "test");
}

TEST_F(StorageSignals, ASlotOfObjectAddedFindsTheNewObject) {
  std::shared_ptr<StorageObject> found;
  // The slot looks the object up by id during the emission, so the region must be complete in the
  // storage before objectAdded is emitted.
  const boost::signals2::scoped_connection connection =
      storage_.objectAdded.connect([&](const std::string& id, const std::string&) { found = storage_.getObject(id); });
  const auto region = storage_.addRegion(*storage_.getRootRegion(), ObjectName("r"), {}, PolygonSet());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->getId(), region->getId());
}

TEST_F(StorageSignals, RenamingToTheSameNameEmitsNothing) {
  const auto root = storage_.getRootRegion();
  // Surrounding blanks are trimmed before the comparison, so this equals the current name
  // "Regions".
  root->setName(" Regions ");
  EXPECT_TRUE(signals_.entries().empty());
  root->setName("Everything");
  // The entry ends with the object's id, which stays "Regions" although the name is now
  // "Everything".
  EXPECT_THAT(signals_.entries(), ElementsAre("changed Region Regions"));
  EXPECT_EQ(root->getName().toString(), "Everything");
}

TEST_F(StorageSignals, NewObjectsCarryTheDefaultMetaValues) {
  // Defaults are set before the region is added, as they are written to the new object when it is
  // created.
  storage_.setDefaultMetaValue("Produced by", "Tavri Lab");
  storage_.setDefaultMetaValue("Operator", "me");
  const auto region = storage_.addRegion(*storage_.getRootRegion(), ObjectName("r"), {}, PolygonSet());
  EXPECT_EQ(region->getMetaValue("Produced by"), "Tavri Lab");
  const Hdf5Path path = Hdf5Path("/Regions").append(region->getId());
  EXPECT_EQ(project_.file->getTag(path, "Operator"), "me");
  // An empty name in the file is refused when it is read (an empty value removes the tag).
  storage_.setMetaValue(*region, "name", "");
  EXPECT_FALSE(project_.file->hasTag(path, "name"));
  EXPECT_THAT([&] { region->getName(); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Invalid name (!name_.empty())")));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
