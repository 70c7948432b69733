/*
 * Checks logging and crash handling by the files they leave behind. A case that sets up logging or
 * dies by a signal forks a child to do it; the parent waits for it to end, then reads the log or
 * note from a temporary folder both know by path. The formatting of memory sizes and the failed
 * install of the crash handler need no child and run in the test process itself.
 */
#include "src/setupLogging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "Common/platform/CrashReporter.h"
#include "src/CrashHandler.h"
#include "tavri/utils/Logger.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Logging is set up once per process, so each case sets it up in a child of its own.
// Returns the child's wait status.
int setupLoggingTestInChild(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    // A failed expectation in here would be lost with the child, so the work only produces output
    // and the parent checks it. The _exit below runs no static destructors or exit handlers, so
    // log lines have to reach the file without them.
    work();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // This is the raw value from waitpid, to be decoded with WIFEXITED and its kin.
  return status;
}

// A file that cannot be opened gives an empty list, which the caller's check of the line count
// then reports.
std::vector<std::string> setupLoggingTestLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(setupLogging, WritesInfoAndAboveInTheProgramsLineFormat) {
  tavri::test::TempDir dir;
  const std::string base = dir.file("TAVRI_Lab_77");
  const int status = setupLoggingTestInChild([&] {
    setupLogging(base, dir.path().string());
    tavri::utils::Logger main("main");
    tavri::utils::Logger library("HDF5Storage");
    main.info() << "Application started";
    library.debug() << "not written";
    library.warning() << "a warning";
    library.error() << "an error";
  });
  ASSERT_TRUE(WIFEXITED(status));

  const auto lines = setupLoggingTestLines(base + "_00000.log");
  ASSERT_EQ(lines.size(), 3u);
  // regex_match has to cover the whole line, so extra text before or after these pieces fails too.
  const std::string stamp = R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{6})";
  const std::string memory = R"( \[\d+\.\d{3}MB\])";
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + R"( \[1\])" + memory + R"( \[main\] \[info\]: Application started)")))
      << lines[0];
  // The number is 2 although a debug record came in between: a record filtered out uses up no
  // number.
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + R"( \[2\])" + memory + R"( \[HDF5Storage\] \[warning\]: a warning)")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(stamp + R"( \[3\])" + memory + R"( \[HDF5Storage\] \[error\]: an error)")))
      << lines[2];
}

TEST(setupLogging, MemoryIsMebibytesWithThreeDecimals) {
  // 109346816 / 1048576 = 104.28125, cut to three decimals.
  EXPECT_EQ(memoryUsageText(109346816), "104.281");
  EXPECT_EQ(memoryUsageText(0), "0.000");
}

TEST(setupLogging, RotatesAtOneMebibyteAndKeepsAtMostTenOfRotatedFiles) {
  tavri::test::TempDir dir;
  const std::string base = dir.file("TAVRI_Lab_78");
  // Another process's file of a similar name is not ours to collect.
  std::ofstream(dir.file("TAVRI_Lab_7_00000.log")) << "other";
  const std::string text(1000, 'x');
  const int status = setupLoggingTestInChild([&] {
    setupLogging(base, dir.path().string());
    tavri::utils::Logger logger("main");
    // About 12.6 MB of lines: rotated files beyond 10 MiB must go.
    for (int i = 0; i < 12000; ++i) logger.info() << text;
  });
  ASSERT_TRUE(WIFEXITED(status));

  std::vector<std::string> ours;
  std::uintmax_t rotatedBytes = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const auto name = entry.path().filename().string();
    // A match at position 0 is a prefix test; the other process's file has "7_" where this one
    // needs "78_".
    if (name.rfind("TAVRI_Lab_78_", 0) == 0) ours.push_back(name);
  }
  // The counter is padded with zeros to five digits, so order by name is order of age and the last
  // one is the file written last.
  std::sort(ours.begin(), ours.end());
  ASSERT_GE(ours.size(), 2u);
  EXPECT_NE(ours.front(), "TAVRI_Lab_78_00000.log") << "the oldest file was not collected";
  for (const auto& name : ours) {
    const auto size = fs::file_size(dir.path() / name);
    // The allowance of 1100 bytes leaves room for about one line: 1000 characters of text and its
    // prefix.
    EXPECT_LE(size, 1048576u + 1100u) << name;
    // The newest file is still being filled and does not count towards the 10 * 1048576 bytes
    // allowed for rotated ones.
    if (name != ours.back()) rotatedBytes += size;
  }
  EXPECT_LE(rotatedBytes, 10485760u);
  EXPECT_TRUE(fs::exists(dir.file("TAVRI_Lab_7_00000.log")));
}

TEST(CrashHandler, ACrashLeavesOneNoteWithTheSignalAndABacktrace) {
  tavri::test::TempDir dir;
  const std::string dump = dir.file("minidump");
  fs::create_directory(dump);
  pid_t crashed = 0;
  int status = 0;
  crashed = ::fork();
  if (crashed == 0) {
    CrashHandler handler(dump, dir.file("TAVRI_Lab_9_*.log"), "Tavri Lab 2017r", "5.00.9510");
    ::raise(SIGSEGV);
    ::_exit(0);
  }
  ::waitpid(crashed, &status, 0);
  // Had the handler swallowed the signal, the child would have reached _exit(0) and counted as
  // exited.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  ASSERT_EQ(std::distance(fs::directory_iterator(dump), fs::directory_iterator()), 1);
  std::ifstream note(CrashReporter::notePath(dump, crashed));
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string text((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
  // The heading holds four newlines, so the count below exceeds 4 only with a further line.
  EXPECT_THAT(text, testing::StartsWith("Tavri Lab 2017r 5.00.9510 crashed.\nLog files: " +
                                        dir.file("TAVRI_Lab_9_*.log") + "\nSignal: 11 (SIGSEGV)\nBacktrace:\n"));
  // At least one frame below the heading.
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST(CrashHandler, AFailedInstallIsLoggedAndTheProgramGoesOn) {
  tavri::test::LogCapture log;
  {
    // The inner scope destroys the handler before the log is read, so the exact list of messages
    // covers its destructor as well.
    CrashHandler handler(std::string(5000, 'd'), "pattern", "Tavri Lab 2017r", "5.00.9510");
    EXPECT_NE(handler.getInstallResult(), 0);
  }
  EXPECT_THAT(log.messages("CrashHandler"),
              testing::ElementsAre("Initializing CrshRpt",
                                   "Cannot initialize CrashRpt with the following error message: "
                                   "The dump folder's path is too long"));
}

}  // namespace
