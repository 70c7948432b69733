/*
 * Checks how a copy of a region's id, name and parent name is brought up to date from the project.
 * In these steps update() returns true for a new, renamed or removed region and false when nothing
 * has changed since the last call. The steps build on each other, so their order matters.
 */
#include "src/Model/StorageObjectBasicInformation.h"

#include <gtest/gtest.h>

#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

TEST(StorageObjectBasicInformation, MirrorsARegionAndReportsNameChangesOnly) {
  tavri::test::TempDir folder;
  auto storage = tavri::test::buildProject(folder.file("p.tvl"), {100, 200}, {{1, 2}, {3, 4}});
  auto root = storage->getRootRegion();
  auto kidney = root->createSubRegion("Kidney", tavri::ms::SpotList({0, 1}));

  StorageObjectBasicInformation information;
  EXPECT_TRUE(information.update(kidney));
  EXPECT_EQ(information.getId(), kidney->getId());
  EXPECT_EQ(information.getName(), "Kidney");
  EXPECT_EQ(information.getFullName().toStdString(), kidney->getFullName());
  EXPECT_EQ(information.getParentName().toStdString(), root->getName().toString());
  EXPECT_FALSE(information.update(kidney));

  storage->renameObject(*kidney, tavri::ms::ObjectName("Cortex"));
  EXPECT_TRUE(information.update(kidney));
  EXPECT_EQ(information.getName(), "Cortex");

  // The root has no parent: the parent's name stays as it was.
  EXPECT_TRUE(information.update(root));
  // Left over from Kidney, whose parent happens to be the root itself.
  EXPECT_EQ(information.getParentName().toStdString(), root->getName().toString());
  EXPECT_EQ(information.getId(), root->getId());

  storage->removeObject(*kidney);
  // The pointer is still held here, but its region has left the project, so the information
  // becomes null.
  EXPECT_TRUE(information.update(kidney));
  EXPECT_TRUE(information.isNull());
  EXPECT_TRUE(information.update(nullptr));
  EXPECT_TRUE(information.getName().isEmpty());
}

}  // namespace
