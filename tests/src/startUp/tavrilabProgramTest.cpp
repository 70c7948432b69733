// The real program in a process of its own, under the test's X server, met as its user meets it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/src/startUp/ProcessLog.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using testing::Contains;
using testing::Not;

// A child process running the command; its id.
pid_t tavrilabProgramSpawn(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return child;
}

// The exit code of a child that ended normally; -1 for one ended by a signal.
int tavrilabProgramExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xdotool looking for the program's window; it dies on an X error when a window goes while it
// walks the tree, as the start dialog and splash do.
pid_t tavrilabProgramQuitKeys(pid_t program) {
  return tavrilabProgramSpawn({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(program),
                               "--name", "Tavri Lab 2017r - .*project\\.tvl$", "windowfocus", "--sync", "key",
                               "--clearmodifiers", "ctrl+q"});
}

// ctest runs this test once more on an X server of its own (as "tavrilabProgram"): on the
// shared server of the other GUI tests, their windows come and go under xdotool and the focus.
TEST(tavrilab, QuitsWithZeroAndWritesItsLastLinesAfterAProjectWasOpen) {
  if (std::getenv("TAVRI_OWN_X_SERVER") == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the program needs the test's X server";
  tavri::test::TempDir folder;
  const std::string path = folder.file("project.tvl");
  tavri::test::buildProject(path, {100, 200, 300}, {{1, 2, 3}, {4, 5, 6}});

  // On the X server like a user's program, not on the offscreen platform of the GUI tests.
  const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  ::unsetenv("QT_QPA_PLATFORM");
  const pid_t program = tavrilabProgramSpawn({TAVRI_PROGRAM, "-m", path});
  if (!platform.empty()) ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  ASSERT_GT(program, 0);
  // The user waits until the project is open: a close request while the open still runs is
  // ignored, as the window ignores it then.
  const auto loopStarted = [program] {
    const auto lines = tavri::test::processLogMessages(program);
    return std::find(lines.begin(), lines.end(), "Starting main event loop") != lines.end();
  };
  int programStatus = 0;
  bool ended = false;
  while (!ended && !loopStarted()) {
    ended = ::waitpid(program, &programStatus, WNOHANG) == program;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(ended) << "the program ended by itself";
  // Then finds the window that names the project, puts the keyboard on it and quits with the
  // key of File > Exit.
  pid_t user = tavrilabProgramQuitKeys(program);
  ASSERT_GT(user, 0) << "xdotool is missing";
  int userStatus = 0;
  bool userEnded = false;
  int userAttempts = 1;
  while (!ended) {
    ended = ::waitpid(program, &programStatus, WNOHANG) == program;
    if (!ended && !userEnded && ::waitpid(user, &userStatus, WNOHANG) == user) {
      userEnded = true;
      // Died on a vanished window before the keys went out: look again.
      if (tavrilabProgramExitCode(userStatus) != 0 && userAttempts < 20) {
        user = tavrilabProgramQuitKeys(program);
        ASSERT_GT(user, 0);
        ++userAttempts;
        userEnded = false;
      }
    }
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A program that ended by itself leaves the user waiting for its window.
  const bool userStillWaiting = !userEnded && ::waitpid(user, &userStatus, WNOHANG) == 0;
  if (userStillWaiting) {
    ::kill(user, SIGKILL);
    ::waitpid(user, &userStatus, 0);
  }

  EXPECT_FALSE(userStillWaiting);
  EXPECT_EQ(tavrilabProgramExitCode(userStatus), 0);
  EXPECT_EQ(tavrilabProgramExitCode(programStatus), 0);
  const auto lines = tavri::test::processLogMessages(program);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Application started");
  EXPECT_THAT(lines, Not(Contains("Cannot load language file")));
  const auto started = tavri::test::processLogIndex(lines, "Starting main event loop");
  const auto stopped = tavri::test::processLogIndex(lines, "Main event loop stopped");
  const auto winSparkle = tavri::test::processLogIndex(lines, "Destroying WinSparkle");
  const auto last = tavri::test::processLogIndex(lines, "Attempting to close Tavri Lab - No more Logs entries after this!");
  EXPECT_LT(tavri::test::processLogIndex(lines, "Sucessfully opened File: " + path), started);
  EXPECT_LT(started, stopped);
  EXPECT_EQ(winSparkle, stopped + 1);
  EXPECT_EQ(last, winSparkle + 1);
  EXPECT_LT(last, static_cast<std::ptrdiff_t>(lines.size()));
  // The window kept where the user stopped before it closed.
  EXPECT_LT(tavri::test::processLogIndex(lines, "Created autosave Bookmark"), stopped);
}

}  // namespace
