// A disk without room for the project: every write that fails says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tavri/ms/storage/hdf5/DiskFullException.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

namespace fs = std::filesystem;

class HDF5FileNoRoom : public testing::Test {
protected:
  test::TempDir dir_;
  const std::string path_ = dir_.file("project.tvl");
};

// Opening for writing marks the file, a write the full disk refuses: the opening says so and
// leaves the file as it was.
TEST_F(HDF5FileNoRoom, IsRefusedAsADiskFullAndLeavesTheFileAsItWas) {
  {
    HDF5File file(path_, true);
    file.writeVector(Hdf5Path("/kept"), std::vector<double>{1, 2, 3});
  }
  const std::string before = test::fileSha256(path_);
  JournaledFile::failFromWrite(1);
  EXPECT_THROW(HDF5File(path_, false), DiskFullException);
  JournaledFile::failFromWrite(0);
  EXPECT_EQ(test::fileSha256(path_), before);
  EXPECT_FALSE(fs::exists(JournaledFile::getJournalName(path_)));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
