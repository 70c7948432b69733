// Main of the GUI test executables: every process gets its own XDG folders (settings, data,
// runtime), so parallel tests never share a settings file, and a QApplication.
// Widgets without GL render on the offscreen platform unless the caller chose one.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiTestApplication.h"

// Replaced by a test executable that defines its own.
__attribute__((weak)) QApplication* tavri::test::createGuiTestApplication(int& argc, char** argv) {
  return new QApplication(argc, argv);
}

int main(int argc, char** argv) {
  // The process's temporary folders lie inside its home too. A death test's child runs this
  // program again and ends by its signal, cleaning nothing up: it keeps the home of the test
  // that started it, which removes whatever the child left there.
  std::unique_ptr<tavri::test::TempDir> home;
  if (std::getenv("TAVRI_TEST_HOME") == nullptr) {
    home = std::make_unique<tavri::test::TempDir>();
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
      const auto folder = home->path() / name;
      std::filesystem::create_directory(folder);
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
      ::setenv(name, folder.c_str(), 1);
    }
    ::setenv("TAVRI_TEST_HOME", home->path().c_str(), 1);
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  // May be none: the start-up's tests let the code under test make it.
  std::unique_ptr<QApplication> app(tavri::test::createGuiTestApplication(argc, argv));
  return RUN_ALL_TESTS();
}
