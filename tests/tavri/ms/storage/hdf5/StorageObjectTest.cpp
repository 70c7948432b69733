/*
 * Tests the object handle through a region: it caches the object's meta values, and its setters
 * write through the storage to the file. A value equal to the cached one causes no write, and the
 * cache changes only once the write has succeeded, but before the change signal goes out. Tests
 * therefore look at the handle, the file and the signals separately. The rest covers copying,
 * comparing and marking handles as removed.
 */
#include <boost/signals2/connection.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

// region_ is one handle used throughout a test, so its cache carries over from step to step. The
// cast is needed because getObject returns the general object type.
class StorageObjectMeta : public testing::Test {
protected:
  test::TempDir dir_;
  test::OpenedProject project_ =
      test::openProject(test::TestProject(dir_.file("p.tvl")).region("/Regions", "r", "R", {0}).write());
  std::shared_ptr<Region> region_ = std::dynamic_pointer_cast<Region>(project_.storage->getObject("r"));
};

TEST_F(StorageObjectMeta, WritesOnlyChangedNonEmptyValues) {
  test::SignalLog signals(*project_.storage);
  // There is no Color yet, and an empty value stands for no value, so there is nothing to remove
  // and nothing to write.
  region_->setMetaValue("Color", "");
  region_->setMetaValue("name", "R");  // already cached
  EXPECT_TRUE(signals.entries().empty());
  region_->setMetaValue("Color", "#00ff00");
  region_->setMetaValue("Color", "#00ff00");
  EXPECT_THAT(signals.entries(), ElementsAre("changed Region r"));
  EXPECT_EQ(project_.file->getTag(Hdf5Path("/Regions/r"), "Color"), "#00ff00");
  EXPECT_EQ(region_->getMetaValue("Color"), "#00ff00");
  // Keys come in byte order, which puts capitals before small letters: "Date" precedes "name".
  EXPECT_EQ(region_->getMetaKeys(), (std::vector<std::string>{"Color", "Date", "name", "type"}));
}

TEST_F(StorageObjectMeta, KeepsTheCacheWhenTheWriteFails) {
  test::LogCapture log;
  // The group is gone behind the storage's back: the write fails and is reported.
  project_.file->remove(Hdf5Path("/Regions/r"));
  EXPECT_THAT(
      [&] { region_->setMetaValue("Color", "#00ff00"); },
      testing::ThrowsMessage<Hdf5Exception>(testing::StrEq("HDF5File::setTag : Cannot open dataset /Regions/r")));
  // Had the cache been filled before the write, the handle would now report a value that the file
  // never received.
  EXPECT_FALSE(region_->hasMetaValue("Color"));
  EXPECT_THAT(log.messages("HDF5Storage"), testing::Contains(testing::HasSubstr("Writing meta value Color")));
}

TEST_F(StorageObjectMeta, SlotsOfTheChangeSignalSeeTheNewValue) {
  std::string seen;
  project_.storage->objectChanged.connect(
      [&](const std::string&, const std::string&) { seen = region_->getMetaValue("Color"); });
  region_->setMetaValue("Color", "#0000ff");
  EXPECT_EQ(seen, "#0000ff");
}

TEST_F(StorageObjectMeta, ReReadsTheRecordAfterWritingOrRemoving) {
  region_->setMetaInformation(MetaInformation(MetaInformation::Values{{"Tool/Name", "segmentation"}, {"Tags", "1,2"}}));
  EXPECT_EQ(region_->getMetaValue("Tool/Name"), "segmentation");
  // Writing a record merges it into the stored one: "name" was not in the record and is still
  // there.
  EXPECT_EQ(region_->getMetaValue("name"), "R");
  region_->setMetaInformation(MetaInformation(MetaInformation::Values{{"Tags", ""}}));  // an empty value deletes the tag
  EXPECT_FALSE(region_->hasMetaValue("Tags"));
  // Removing a key that does not exist is no error.
  region_->removeMetaValue("absent");
  region_->removeMetaValue("name");  // identity tags stay
  // After these steps the cached record must equal the one read afresh from the storage.
  EXPECT_EQ(region_->getMetaInformation().getValues(),
            project_.storage->getMetaInformation(*region_).getValues());
  EXPECT_EQ(region_->getMetaValue("name"), "R");
}

TEST_F(StorageObjectMeta, ReadsLongValuesBackWhole) {
  const std::string longValue(40000, 'x');  // beyond what an attribute holds
  region_->setMetaValue("Parameters/List", longValue);
  // A new handle starts without region_'s cache, so the value has to come from the file.
  const Region fresh(project_.storage, "r");
  EXPECT_EQ(fresh.getMetaValue("Parameters/List"), longValue);
}

TEST_F(StorageObjectMeta, CopiesAndComparesHandles) {
  const Region copy(*region_);
  EXPECT_EQ(copy.getId(), "r");
  EXPECT_EQ(copy.getType(), "Region");
  EXPECT_EQ(copy.getMetaInformation().getValues(), region_->getMetaInformation().getValues());
  EXPECT_EQ(copy.getStorage(), region_->getStorage());
  // Built separately from region_ yet equal to it, so handles compare by the object they stand for
  // and not by address.
  const Region other(project_.storage, "r");
  EXPECT_TRUE(other == *region_);
  EXPECT_FALSE(other != *region_);
  EXPECT_TRUE(*region_ != *project_.storage->getRootRegion());
  EXPECT_TRUE(region_->exists());
}

TEST_F(StorageObjectMeta, RemovalMarksAreKeptPerObject) {
  EXPECT_FALSE(region_->isRemoved());
  region_->setRemoved(true);
  EXPECT_TRUE(region_->isRemoved());
  // The mark belongs to one object: marking a child leaves the root region unmarked.
  EXPECT_FALSE(project_.storage->getRootRegion()->isRemoved());
  region_->setRemoved(false);
  EXPECT_FALSE(region_->isRemoved());
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
