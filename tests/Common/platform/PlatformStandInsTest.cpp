/*
 * Pins down the small platform helpers: where external programs are looked for, the Caps Lock
 * state, the taskbar progress value and a reader that opens nothing.
 */
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include "Common/platform/CapsLock.h"
#include "Common/platform/ExternalProgram.h"
#include "Common/platform/OxraReader.h"
#include "Common/platform/TaskbarProgress.h"

namespace {

TEST(ExternalProgram, LivesInTheProgramFolderAndIsNeverAPath) {
  EXPECT_EQ(ExternalProgram::pathOf("Tailview"), QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("Tailview"));
  // Only a bare name gives a path: the empty name, dot names and names with a slash or backslash
  // all give an empty one.
  for (const char* name : {"", "..", ".", "../bin/sh", "/bin/sh", "a\\b"}) {
    EXPECT_TRUE(ExternalProgram::pathOf(name).isEmpty()) << name;
  }
  // A valid name whose program does not exist: start reports false.
  EXPECT_FALSE(ExternalProgram::start("Lotfeeder-not-installed", {"--a"}));
  EXPECT_FALSE(ExternalProgram::start("../../bin/true", {}));
}

TEST(CapsLock, IsOffOnAFreshKeyboardOrWithoutADisplay) {
  EXPECT_FALSE(CapsLock::isOn());
}

TEST(TaskbarProgress, KeepsItsValueWithinItsRange) {
  TaskbarProgress progress;
  progress.setRange(0, 1000);
  progress.setValue(1200);
  EXPECT_EQ(progress.getValue(), 1000);
  // Shrinking the range pulls the stored 1000 down to 0 without another setValue.
  progress.setRange(0, 0);
  EXPECT_EQ(progress.getValue(), 0);
  progress.show();
  EXPECT_TRUE(progress.isVisible());
  progress.hide();
  EXPECT_FALSE(progress.isVisible());
}

TEST(OxraReader, IsNotAvailableAndOpensNothing) {
  EXPECT_EQ(OxraReader::getAvailability(), "not available");
  OxraReader reader;
  EXPECT_FALSE(reader.open(""));
  EXPECT_FALSE(reader.open("/data/run.seq"));
}

}  // namespace
