// The disk that holds the open project fills up: the window goes without ending the program.
#include "tests/src/TavriLabTesting.h"

#include <cstdlib>
#include <string>

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace {

using tavri::test::ScriptedPrompts;

// The main window shown at its size, a project of the test on a disk that fills.
class TavriLabFullDisk : public TavriLabTest {
protected:
  void SetUp() override {
    TavriLabTest::SetUp();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    path_ = project("p.tvl");
  }

  // File > Open, the project chosen in its dialog.
  void openThroughTheMenu() {
    ScriptedPrompts prompts;
    prompts.answerFile(path_);
    clickFileMenu("actionOpen");
    settle();
    ASSERT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path_);
  }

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

}  // namespace
