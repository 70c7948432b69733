// A write that a file which cannot grow takes in part (a full disk, a size limit): the kernel
// writes up to the room there is and refuses the rest. The marks of the changes after it still
// bound the file's size, so a process killed later rolls back to the checkpoint.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

std::string journaledFilePartialRead(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class JournaledFilePartialWrite : public testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 1000; ++i) original_ += static_cast<char>('0' + i % 10);
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << original_;
  }

  test::TempDir dir_;
  const std::string file_ = dir_.file("p.tvl");
  std::string original_;
};

// A group marks the file's size once, at its first write.
TEST_F(JournaledFilePartialWrite, LeavesAJournalThatRollsBackAfterAKillInTheNextGroup) {
  const int status = test::runInChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    JournaledFile opened(file_, O_RDWR);
    // The journal keeps its size, the file may grow by 3,000 of the 10,000 bytes appended.
    const rlimit limit{4000, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      opened.write(1000, 10000, std::string(10000, 'A').data());
      return 1;
    } catch (const std::runtime_error&) {
    }
    opened.beginGroup();
    opened.write(100, 4, "BBBB");
    // The next change never comes.
    JournaledFile::killBeforeWrite(1);
    opened.write(200, 4, "CCCC");
    return 2;
  });
  ASSERT_EQ(status, 128 + SIGKILL);
  ASSERT_GT(std::filesystem::file_size(file_), original_.size()) << "the append was taken in part";
  JournaledFile::rollBack(file_);
  EXPECT_EQ(journaledFilePartialRead(file_), original_);
  EXPECT_FALSE(std::filesystem::exists(JournaledFile::getJournalName(file_)));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
