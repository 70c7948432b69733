/*
 * Exercises the in-memory index that maps object ids to entries with a path and an object. Most
 * cases fill a store by hand and check lookup, path changes and removal without a file. The last
 * one opens a written project, because there the answer depends on the group in the file as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/TavriException.h"
#include "tavri/ms/storage/hdf5/ObjectStore.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::HasSubstr;
using testing::StrEq;
using testing::ThrowsMessage;

TEST(ObjectStore, KeepsTheFirstEntryOfAnId) {
  ObjectStore store;
  store.insert("a", "/Regions/a");
  // The second path is dropped and the existing entry comes back, so the caller has to look at the
  // result to learn which path holds.
  auto& again = store.insert("a", "/Elsewhere/a");
  EXPECT_EQ(again.path.toString(), "/Regions/a");
  EXPECT_EQ(store.size(), 1u);
  EXPECT_TRUE(store.contains("a"));
  ASSERT_NE(store.find("a"), nullptr);
  // Compares addresses: insert and find hand out the stored entry itself, not a copy.
  EXPECT_EQ(store.find("a"), &again);
  EXPECT_EQ(store.find("b"), nullptr);
  EXPECT_EQ(store.erase("a"), 1u);
  EXPECT_EQ(store.erase("a"), 0u);
  EXPECT_EQ(store.find("a"), nullptr);
  // For an unknown id find returns null, whereas get throws.
  EXPECT_THAT([&] { store.get("a"); }, ThrowsMessage<TavriException>(StrEq("HDF5Storage cache miss for id: a")));
}

TEST(ObjectStore, RefusesEmptyPathsAndObjects) {
  ObjectStore store;
  EXPECT_THAT([&] { store.insert("a", ""); },
              ThrowsMessage<std::runtime_error>(HasSubstr(": Empty path (!path.empty())")));
  // A valid entry is needed first, since setObject is given the entry and not an id.
  auto& entry = store.insert("a", "/a");
  EXPECT_THAT([&] { store.setObject(entry, nullptr); },
              ThrowsMessage<std::runtime_error>(HasSubstr(": Object object is null.")));
}

TEST(ObjectStore, MovesWholeIdsOnly) {
  ObjectStore store;
  store.insert("r", "/Regions/r");
  store.insert("r1", "/Regions/r/r1");
  store.insert("rx", "/Regions/rx");  // shares the text "/Regions/r", not the id
  // The prefix is replaced in the entry itself and in what lies below it, with the rest of the
  // path kept: /Regions/r/r1 becomes /Regions/q/r/r1. The ids used for lookup stay the same.
  store.replacePathPrefix(Hdf5Path("/Regions/r"), Hdf5Path("/Regions/q/r"));
  EXPECT_EQ(store.get("r").path.toString(), "/Regions/q/r");
  EXPECT_EQ(store.get("r1").path.toString(), "/Regions/q/r/r1");
  EXPECT_EQ(store.get("rx").path.toString(), "/Regions/rx");
}

TEST(ObjectStore, ErasesOnlyWhatLiesStrictlyBelow) {
  ObjectStore store;
  store.insert("r", "/Regions/r");
  store.insert("r1", "/Regions/r/r1");
  store.insert("r2", "/Regions/r/r1/r2");
  store.insert("rx", "/Regions/rx");
  store.insert("ry", "/Regions/rx/ry");  // deeper than the removed group, beside it
  store.insert("s", "/Regions");
  // Removes descendants at any depth, but neither the entry at the given path nor its parent "s".
  store.eraseBelow(Hdf5Path("/Regions/r"));
  EXPECT_TRUE(store.contains("r"));
  EXPECT_FALSE(store.contains("r1"));
  EXPECT_FALSE(store.contains("r2"));
  EXPECT_TRUE(store.contains("rx"));
  EXPECT_TRUE(store.contains("ry"));
  EXPECT_TRUE(store.contains("s"));
}

TEST(ObjectStore, ContainsObjectNeedsTheGroupInTheFile) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).region("/Regions", "r", "R", {0}).write());
  const auto region = project.storage->getObject("r");
  EXPECT_TRUE(project.storage->containsObject(*region));
  // Removes the group directly in the file, past the storage that handed out the object. The
  // object held here therefore does not prove that it still exists.
  project.file->remove(Hdf5Path("/Regions/r"));
  EXPECT_FALSE(project.storage->containsObject(*region));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
