// The disk that holds the open project fills up: the window says so in the user's words, the
// exit ends the program cleanly, and the project stays as it was last saved, a file that other
// programs open (h5py) as well as this one.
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

const QString kTavriLabFullDiskSave =
    "The disk that holds the project is full: the last change could not be saved. The project is kept as it "
    "was last saved. Tavri Lab will close now; free some space on the disk before you open the project again.";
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

  // A bookmark saved on the full disk, its box answered, then File > Exit, whose autosave
  // bookmark the disk refuses too. The window lets go of the project.
  void saveAndExit(ScriptedPrompts& prompts) {
    fillTheDisk();
    saveBookmark(prompts, "Full", QMessageBox::Ok);
    prompts.answer(QMessageBox::Ok);
    clickFileMenu("actionExit");
    ASSERT_FALSE(window_->isVisible());
    window_.reset();
    model_.clear();
  }

  QString path_;
};

TEST_F(TavriLabFullDisk, ASaveTheDiskRefusesSaysSoAndTheExitKeepsTheProjectAsLastSaved) {
  openThroughTheMenu();
  ScriptedPrompts prompts;
  saveAndExit(prompts);

  ASSERT_EQ(prompts.boxes().size(), 2u);
  for (const auto& box : prompts.boxes()) {
    EXPECT_EQ(box.kind, ScriptedPrompts::Kind::Critical);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, kTavriLabFullDiskSave);
    EXPECT_TRUE(box.detailedText.isEmpty());
  }
  // Closed as a file closed cleanly: another program opens it and finds no bookmark.
  EXPECT_FALSE(fs::exists(path_.toStdString() + ".journal"));
  EXPECT_EQ(tavri::test::runH5py(folder_.path().string(), "print(list(h5py.File(sys.argv[1], 'r')['Bookmarks']))",
                                 path_.toStdString()),
            "[]\n");
  JournaledFile::failFromWrite(0);
  EXPECT_TRUE(reopen(path_)->getBookmarks().empty());
}

// The program's end after that road: the exit handlers run (HDF5's too) and the code is 0.
TEST_F(TavriLabFullDisk, TheExitAfterASaveTheDiskRefusedEndsTheProgramWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        openThroughTheMenu();
        ScriptedPrompts prompts;
        saveAndExit(prompts);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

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
