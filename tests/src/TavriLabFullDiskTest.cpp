// The disk that holds the project fills up: the window says so in the user's words, and it goes
// without ending the program.
#include "tests/src/TavriLabTesting.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace {

namespace fs = std::filesystem;
using tavri::ms::storage::hdf5::JournaledFile;
using tavri::test::ScriptedPrompts;

const QString kTavriLabFullDiskOpen =
    "The project cannot be opened: the disk that holds it is full. The project is kept as it was last saved. "
    "Free some space on the disk and open it again.";

// The main window shown at its size, a project of the test on a disk that fills.
class TavriLabFullDisk : public TavriLabTest {
protected:
  void SetUp() override {
    TavriLabTest::SetUp();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    path_ = project("p.tvl");
  }

  void TearDown() override {
    JournaledFile::failFromWrite(0);
    TavriLabTest::TearDown();
  }

  // File > Open, the project chosen in its dialog.
  void openThroughTheMenu() {
    ScriptedPrompts prompts;
    prompts.answerFile(path_);
    clickFileMenu("actionOpen");
    settle();
    ASSERT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path_);
  }

  // From now on the disk takes no more: every write of the project fails.
  static void fillTheDisk() { JournaledFile::failFromWrite(1); }

  QString path_;
};

// A listener of the model whose write to the project fails as the window goes (the disk is
// full): the failure does not end the program.
TEST_F(TavriLabFullDisk, AWriteThatFailsAsTheWindowGoesDoesNotEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        openThroughTheMenu();
        QObject::connect(&model_, &TavriLabModel::storageChanged, [] {
          throw tavri::ms::storage::hdf5::Hdf5Exception(
              "HDF5File::setString : Cannot write dataset /Labels/l/State: No space left on device");
        });
        window_.reset();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(TavriLabFullDisk, OpeningSaysTheDiskIsFullAndLeavesTheProjectAsItWas) {
  const std::string before = tavri::test::fileSha256(path_.toStdString());
  fillTheDisk();
  ScriptedPrompts prompts;
  prompts.answerFile(path_);
  prompts.answer(QMessageBox::Ok);
  clickFileMenu("actionOpen");

  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].kind, ScriptedPrompts::Kind::Critical);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, kTavriLabFullDiskOpen);
  EXPECT_EQ(model_.getStorage(), nullptr);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle);
  EXPECT_EQ(tavri::test::fileSha256(path_.toStdString()), before);
  EXPECT_FALSE(fs::exists(path_.toStdString() + ".journal"));
}

}  // namespace
