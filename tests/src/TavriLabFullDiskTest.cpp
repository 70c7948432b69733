// The disk that holds the open project fills up: the window says so in the user's words, the
// exit ends the program cleanly, and the project stays as it was last saved, a file that other
// programs open (h5py) as well as this one.
#include "tests/src/TavriLabTesting.h"

#include <QDoubleSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "src/Modules/TaskProgressWidget.h"
#include "tavri/ms/Normalization.h"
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
const QString kTavriLabFullDiskTask =
    "The disk that holds the project is full: the result of the task could not be saved. The project is kept as it "
    "was last saved. Free some space on the disk before you go on working; until then no change to the project can "
    "be saved.";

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

  // Tools > Normalization to Peak, its peak typed and Return pressed; `afterOk` looks at the
  // dialog then. The box that comes is answered.
  void normalize(ScriptedPrompts& prompts, std::function<void(ModuleBase&)> afterOk = {}) {
    prompts.answerDialog<ModuleBase>([afterOk](ModuleBase& dialog) {
      auto* peak = dialog.findChild<QWidget*>("peakWidget");
      ASSERT_NE(peak, nullptr);
      auto* centroid = peak->findChild<QDoubleSpinBox*>("centroidBox");
      ASSERT_TRUE(centroid && centroid->isVisible() && centroid->width() > 0);
      QTest::mouseClick(centroid, Qt::LeftButton);
      QTest::keyClick(centroid, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(centroid, "150");
      QTest::keyClick(centroid, Qt::Key_Return);
      if (afterOk) afterOk(dialog);
    });
    prompts.answer(QMessageBox::Ok);
    clickMenu("menuTools", "actionToolNormalization");
    settle();
  }

  // The entry of the task list whose task has this name.
  TaskProgressWidget* entryOf(const QString& name) const {
    for (auto* entry : window_->findChildren<TaskProgressWidget*>()) {
      if (entry->getTask()->getName() == name) return entry;
    }
    return nullptr;
  }

  // The project's normalisations and bookmarks, counted by h5py.
  std::string seenByH5py() const {
    return tavri::test::runH5py(folder_.path().string(),
                                "f = h5py.File(sys.argv[1], 'r')\n"
                                "print(len(f['SpectraGroups/InitialMeasurement/Normalizations']), len(f['Bookmarks']))",
                                path_.toStdString());
  }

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

// The dialog's title and its peak, as the task list names the task.
const QString kTavriLabFullDiskTaskName =
    QString::fromUtf8("Normalization to Peak (Maximum 150.000 m/z \u00b1 50.000 Da)");

struct FullDiskTaskCase {
  const char* name;
  bool spaceFreed;         // after the task's box, before the next save
  std::size_t boxesAfter;  // of the bookmark's save and the exit
  std::vector<std::string> bookmarks;
  const char* seenByH5py;  // normalisations and bookmarks
};

void PrintTo(const FullDiskTaskCase& c, std::ostream* out) { *out << c.name; }

class TavriLabFullDiskTask : public TavriLabFullDisk, public testing::WithParamInterface<FullDiskTaskCase> {
protected:
  // The disk fills as the task starts: what the dialog writes itself (the task's snapshot)
  // still goes through.
  void normalizeOnAFillingDisk(ScriptedPrompts& prompts) {
    const auto filling = QObject::connect(&TaskProcessor::instance(), &TaskProcessor::startingTask,
                                          [](const std::shared_ptr<Task>&) { fillTheDisk(); });
    normalize(prompts);
    QObject::disconnect(filling);
  }

  // The side panel's tab clicked, as a user turns to it.
  void showTab(int tab) {
    QTabBar* bar = window_->findChild<ModelControl*>()->getTabWidget()->tabBar();
    ASSERT_TRUE(bar->isVisible() && bar->tabRect(tab).height() > 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
  }
};

// A task whose write the disk refuses: its box says so and what was kept, the failed write is
// in the log and behind the box's details, and the project keeps what was saved before it. Once
// there is room again the work goes on and is saved; while the disk is full, the next save
// fails too.
TEST_P(TavriLabFullDiskTask, SaysTheDiskIsFullAndWhatIsKeptAndTheLogHasTheFailedWrite) {
  const FullDiskTaskCase& c = GetParam();
  openThroughTheMenu();
  tavri::test::LogCapture log;
  ScriptedPrompts prompts;
  normalizeOnAFillingDisk(prompts);

  ASSERT_EQ(prompts.boxes().size(), 1u);
  const auto box = prompts.boxes()[0];
  EXPECT_EQ(box.kind, ScriptedPrompts::Kind::Critical);
  EXPECT_EQ(box.title, "Error occured");
  EXPECT_EQ(box.text.toStdString(), kTavriLabFullDiskTask.toStdString());
  EXPECT_THAT(box.detailedText.toStdString(),
              testing::StartsWith("HDF5File::writeVector : Cannot write dataset "
                                  "/SpectraGroups/InitialMeasurement/Normalizations/"));
  // The worker's line and the panel's keep the failed write's text as it was.
  EXPECT_THAT(log.messages("TaskProcessor"),
              testing::Contains("Exception in task \"" + kTavriLabFullDiskTaskName.toStdString() + "\": " +
                                box.detailedText.toStdString()));
  EXPECT_THAT(log.messages("ProgressReportWidget"), testing::Contains(box.detailedText.toStdString()));
  // The task list's entry says the same.
  showTab(ModelControl::TASKS_TAB);
  TaskProgressWidget* entry = entryOf(kTavriLabFullDiskTaskName);
  ASSERT_NE(entry, nullptr);
  auto* error = entry->findChild<QLabel*>("errorLabel");
  EXPECT_EQ(entry->findChild<QStackedWidget*>("stackedWidget")->currentIndex(), TaskProgressWidget::ERROR_PAGE);
  EXPECT_TRUE(error->isVisible() && error->width() > 0 && error->height() > 0);
  EXPECT_EQ(error->text().toStdString(), kTavriLabFullDiskTask.toStdString());
  EXPECT_TRUE(model_.getStorage()->getNormalizations().empty());
  showTab(ModelControl::VISUALIZATION_TAB);

  ScriptedPrompts after;
  if (c.spaceFreed) {
    JournaledFile::failFromWrite(0);
    saveBookmark(after, "After");
    clickFileMenu("actionExit");
    window_.reset();
    model_.clear();
  } else {
    saveAndExit(after);
  }
  ASSERT_EQ(after.boxes().size(), c.boxesAfter);
  for (const auto& saved : after.boxes()) EXPECT_EQ(saved.text.toStdString(), kTavriLabFullDiskSave.toStdString());

  EXPECT_FALSE(fs::exists(path_.toStdString() + ".journal"));
  EXPECT_EQ(seenByH5py(), c.seenByH5py);
  JournaledFile::failFromWrite(0);
  const auto reopened = reopen(path_);
  EXPECT_TRUE(reopened->getNormalizations().empty());
  std::vector<std::string> bookmarks;
  for (const auto& bookmark : reopened->getBookmarks()) bookmarks.push_back(bookmark->getName().toString());
  EXPECT_THAT(bookmarks, testing::UnorderedElementsAreArray(c.bookmarks));
}

INSTANTIATE_TEST_SUITE_P(
    Normalization, TavriLabFullDiskTask,
    testing::Values(FullDiskTaskCase{"ThenSpaceIsFreed", true, 0, {"After", "Autosave"}, "0 2\n"},
                    FullDiskTaskCase{"AndTheDiskStaysFull", false, 2, {}, "0 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The disk is full when OK is pressed: the task's snapshot does not fit. The box says so and
// what is kept, the dialog stays open, nothing runs, and the project is as it was.
TEST_F(TavriLabFullDisk, AToolStartedOnAFullDiskSaysSoAndRunsNothing) {
  openThroughTheMenu();
  tavri::test::LogCapture log;
  ScriptedPrompts prompts;
  bool stayedOpen = false;
  fillTheDisk();
  normalize(prompts, [&](ModuleBase& dialog) {
    stayedOpen = dialog.isVisible();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });

  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].kind, ScriptedPrompts::Kind::Critical);
  EXPECT_EQ(prompts.boxes()[0].title, "Error occured");
  EXPECT_EQ(prompts.boxes()[0].text.toStdString(),
            "The task cannot start: the disk that holds the project is full. The project is kept as it was last "
            "saved. Free some space on the disk and start the task again.");
  EXPECT_TRUE(stayedOpen);
  EXPECT_THAT(log.messages("Modules"),
              testing::Contains(testing::StartsWith("Cannot prepare the task, the disk is full: HDF5File")));
  EXPECT_EQ(entryOf(kTavriLabFullDiskTaskName), nullptr) << "nothing was scheduled";

  JournaledFile::failFromWrite(0);
  clickFileMenu("actionExit");
  window_.reset();
  model_.clear();
  EXPECT_FALSE(fs::exists(path_.toStdString() + ".journal"));
  EXPECT_EQ(seenByH5py(), "0 1\n");
  EXPECT_TRUE(reopen(path_)->getNormalizations().empty());
}

}  // namespace
