// A disk that fills while the project is open: every write that fails says so, the file closes
// whole as it was last saved, with nothing of HDF5 left open for its exit handler, and other
// programs read it (no mark of a writer left on it).
#include <hdf5.h>
#include <signal.h>
#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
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

// The child's exit code: the writes failed as on a full disk, none of them failed, or another
// error came.
constexpr int kFullDiskFailed = 0;
constexpr int kFullDiskAllWritten = 1;
constexpr int kFullDiskOtherError = 3;

// What HDF5 itself says of the file opened read-only as any program opens it: "clean" or why
// it refuses (a writer's mark left on the file refuses every opening).
std::string fullDiskOpenedByHdf5(const std::string& fileName) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const hid_t file = H5Fopen(fileName.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (file < 0) return "refused";
  H5Fclose(file);
  return "clean";
}

struct FullDiskCase {
  const char* name;
  std::function<void(HDF5File&)> write;
  // Where the write leaves something to find.
  const char* written;
};

const FullDiskCase kFullDiskCases[] = {
    // Written at once, past the end of the file.
    {"longString", [](HDF5File& file) { file.setString(Hdf5Path("/note"), std::string(5000, 'n')); }, "/note"},
    // Only metadata, which reaches the disk with the flush.
    {"tags",
     [](HDF5File& file) {
       file.createGroup(Hdf5Path("/tagged"));
       for (int tag = 0; tag < 200; ++tag) file.setTag(Hdf5Path("/tagged"), "t" + std::to_string(tag), "value");
     },
     "/tagged"},
    // One compressed chunk, kept in the dataset's chunk cache until the dataset closes.
    {"chunkedVector",
     [](HDF5File& file) { file.writeVector(Hdf5Path("/chunked"), std::vector<double>(200000, 1.5)); }, "/chunked"},
    // A dataset the caller still holds when the file closes: its chunks go out with its close.
    {"heldDataSet",
     [](HDF5File& file) {
       static Hdf5DataSet held;
       file.setCompression(true);
       held = file.createDataSet2D(Hdf5Path("/held"), HDF5File::DataType::Float, 300, 200);
       HDF5File::FloatMatrix block(300, 200);
       for (std::size_t row = 0; row < 300; ++row) {
         for (std::size_t column = 0; column < 200; ++column) block(row, column) = float(row * 7 + column);
       }
       file.writeBlock(held, block, 0, 0);
     },
     "/held"},
};

class HDF5FileFullDisk : public testing::TestWithParam<FullDiskCase> {
protected:
  void SetUp() override {
    HDF5File file(base_, true);
    file.writeVector(Hdf5Path("/kept"), std::vector<double>{1, 2, 3});
  }

  // In a child that ends as a program ends (exit handlers, HDF5's too): opens the copy, saves a
  // first change, then fills the disk at its countth write and makes the case's write. Answers
  // the child's exit code, 128 + the signal where it died.
  int writeOnAFillingDisk(const std::string& copy, std::uint64_t failingWrite) const {
    return test::runInChildProcess([&] {
      int code = kFullDiskAllWritten;
      try {
        HDF5File file(copy, false);
        file.setString(Hdf5Path("/saved"), "before the disk filled");
        file.flushAndCollect();
        JournaledFile::failFromWrite(failingWrite);
        try {
          GetParam().write(file);
          file.flushAndCollect();
        } catch (const DiskFullException&) {
          code = kFullDiskFailed;
        }
      } catch (...) {
        code = kFullDiskOtherError;
      }
      std::exit(code);
      return code;
    });
  }

  test::TempDir dir_;
  const std::string base_ = dir_.file("base.tvl");
};

// From the first write that the disk does not take on, wherever that is, the file keeps the
// state of its last flush: the first change is there, nothing of the write that failed is, and
// HDF5 opens the file as closed cleanly.
TEST_P(HDF5FileFullDisk, KeepsTheLastSavedStateWhereverTheDiskFills) {
  int failures = 0;
  bool lookedAtByH5py = false;
  for (std::uint64_t failingWrite = 1; failingWrite < 500; ++failingWrite) {
    const std::string copy = dir_.file("copy.tvl");
    fs::copy_file(base_, copy, fs::copy_options::overwrite_existing);
    const int code = writeOnAFillingDisk(copy, failingWrite);
    ASSERT_TRUE(code == kFullDiskFailed || code == kFullDiskAllWritten)
        << "failing write " << failingWrite << ": the child ended with " << code;
    EXPECT_FALSE(fs::exists(JournaledFile::getJournalName(copy))) << "failing write " << failingWrite;
    ASSERT_EQ(fullDiskOpenedByHdf5(copy), "clean") << "failing write " << failingWrite;
    HDF5File reopened(copy, HDF5File::Access::ReadOnly);
    std::vector<double> kept;
    reopened.readVector(Hdf5Path("/kept"), kept);
    EXPECT_EQ(kept, (std::vector<double>{1, 2, 3})) << "failing write " << failingWrite;
    EXPECT_EQ(reopened.getString(Hdf5Path("/saved")), "before the disk filled") << "failing write " << failingWrite;
    EXPECT_EQ(reopened.hasElement(Hdf5Path(GetParam().written)), code == kFullDiskAllWritten)
        << "failing write " << failingWrite;
    if (code == kFullDiskAllWritten) break;
    ++failures;
    if (!lookedAtByH5py) {
      // Another program's look at the file: h5py opens it and finds what was saved.
      EXPECT_EQ(test::runH5py(dir_.path().string(), "print(sorted(h5py.File(sys.argv[1], 'r').keys()))", copy),
                "['kept', 'saved']\n");
      lookedAtByH5py = true;
    }
  }
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, HDF5FileFullDisk, testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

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

// A file that cannot grow takes part of a write (the kernel writes up to the limit), then the
// rest fails; the writes in place that come after it still go to the disk. Going back to the
// last flush restores the file byte for byte.
TEST_F(HDF5FileNoRoom, AWriteTakenInPartGoesBackToTheLastFlushByteForByte) {
  {
    HDF5File file(path_, true);
    file.writeVector(Hdf5Path("/kept"), std::vector<double>{1, 2, 3});
  }
  const std::string before = test::fileSha256(path_);
  const int code = test::runInChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    int result = 0;
    {
      HDF5File file(path_, false);
      // Room for the journal and a little more of the file.
      const rlimit limit{fs::file_size(path_) + 70000, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      try {
        file.setString(Hdf5Path("/long"), std::string(100000, 'x'));
        result = 2;
      } catch (const Hdf5Exception&) {
      }
      file.setTag(Hdf5Path("/kept"), "After", "the failed write");
    }
    std::exit(result);
    return result;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(test::fileSha256(path_), before);
  EXPECT_FALSE(fs::exists(JournaledFile::getJournalName(path_)));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
