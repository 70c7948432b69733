/*
 * Checks which log files ShowLogfileDialog puts into its text field and which keys close it. The
 * first test writes files into the application's local data folder before it constructs the
 * dialog, then compares the joined text; the second sends key events straight to a shown dialog.
 */
#include "src/ShowLogfileDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(ShowLogfileDialog, ShowsThisProcesssLogFilesOldestFirst) {
  const fs::path folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toStdString();
  fs::create_directories(folder);
  const std::string pid = std::to_string(QCoreApplication::applicationPid());
  const auto write = [&](const std::string& name, const std::string& text, int age) {
    std::ofstream(folder / name) << text;
    // Fixed times, far apart: the order never depends on when the test runs.
    fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(age));
  };
  write("TAVRI_Lab_" + pid + "_00001.log", "second", 1);
  write("TAVRI_Lab_" + pid + "_00000.log", "first", 2);
  // With process id 123 this name holds 1239, so matching the id as a mere prefix would let it in.
  // Being the oldest, it would then come first.
  write("TAVRI_Lab_" + pid + "9_00000.log", "another process", 3);

  ShowLogfileDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Log");
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
  auto* edit = dialog.findChild<QPlainTextEdit*>("logEdit");
  EXPECT_EQ(edit->toPlainText(), "first\nsecond");
  EXPECT_FALSE(edit->document()->isUndoAvailable());
  // Removes the folder so that these files do not show up in a later dialog of the same process.
  fs::remove_all(folder);
}

TEST(ShowLogfileDialog, ClosesOnF5ButNotOnEscape) {
  ShowLogfileDialog dialog;
  dialog.show();
  // sendEvent() delivers at once and does not take ownership, so the events can live on the stack.
  // QDialog closes on Escape by default, which this dialog has to suppress.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &escape);
  EXPECT_TRUE(dialog.isVisible());
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &f5);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
