/*
 * Drives the import wizard as a user would, from the instrument page (id 0) over data sets,
 * binning and baseline removal to the summary (id 4), where the import starts. Dialogs are
 * answered by ScriptedPrompts, and the answers have to be queued before the action that opens a
 * dialog, because that action blocks until the dialog is closed. Test runs get their disk space
 * watch from a factory set on the progress page, which also lets a test act in the middle of a
 * run. Parameterized suites repeat the walk for window layouts, mass ranges and pixel sizes.
 */
#include "Importer/ImporterWizard.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <limits>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Importer/ImporterModel.h"
#include "Importer/ImzmlConfigDialog.h"
#include "Importer/ProgressPage.h"
#include "Importer/RegionPropertiesDialog.h"
#include "Importer/SourcePreferenceDialog.h"
#include "Importer/SourcePropertiesDialog.h"
#include "tavri/CheckDiskSpaceCallback.h"
#include "tavri/ms/importproject/ImportProjectFile.h"
#include "tavri/platform/DiskSpace.h"
#include "tests/Importer/ImporterTestSources.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::IsEmpty;
using testing::StartsWith;

// 100 times 2 to the power of 30, which is 107374182400. The 64-bit left operand matters: computed
// in 32-bit int, the product would overflow.
constexpr std::uint64_t ImporterWizardPlenty = std::uint64_t{100} * 1073741824;

// Ample free space, measured before the run starts.
std::unique_ptr<tavri::CheckDiskSpaceCallback> importerWizardWatch(const std::string& path, std::uint64_t minimum) {
  // The loop below waits until the reported lowest value is the constant that the query returns,
  // so the watch is handed over with a measurement behind it. A query that returned anything else
  // would keep the loop spinning.
  auto watch = std::make_unique<tavri::CheckDiskSpaceCallback>(
      path, minimum, [](const std::string&) { return ImporterWizardPlenty; }, std::chrono::hours(1));
  while (watch->getLowestFreeSpace() != ImporterWizardPlenty) std::this_thread::yield();
  return watch;
}

// The volume's own query, which fails on a folder that is not there; ample space where it
// answers. The first measurement is over before the run starts.
std::unique_ptr<tavri::CheckDiskSpaceCallback> importerWizardVolumeWatch(const std::string& path,
                                                                         std::uint64_t minimum) {
  auto watch = std::make_unique<tavri::CheckDiskSpaceCallback>(
      path, minimum,
      [](const std::string& folder) {
        // Called just for its failure on a folder that does not exist; the measured value is
        // dropped, so the test does not depend on how full the disk is.
        tavri::platform::queryDiskSpace(folder);
        return ImporterWizardPlenty;
      },
      std::chrono::hours(1));
  // There are two ways out because the query may fail. After a success the lowest value is no
  // longer the numeric maximum; after a failure no value arrives, and the cancelled state ends the
  // wait instead.
  while (!watch->isCancelled() && watch->getLowestFreeSpace() == std::numeric_limits<std::uint64_t>::max()) {
    std::this_thread::yield();
  }
  return watch;
}

// Runs the action on the GUI thread once the run reports the status that follows the creation
// of the project file, and holds the run until the action is over.
class ImporterWizardStatusWatch : public tavri::CheckDiskSpaceCallback {
public:
  // The context decides on which thread the action runs. It is not owned and has to outlive the
  // run; the tests pass the wizard itself.
  ImporterWizardStatusWatch(const std::string& path, QObject* context, std::function<void()> action)
      : CheckDiskSpaceCallback(path, 0, [](const std::string&) { return ImporterWizardPlenty; },
                               std::chrono::hours(1)),
        context_(context),
        action_(std::move(action)) {}

  void status(std::uint64_t, std::uint64_t, const std::string& text) override {
    // Compares the start of the text, so whatever follows the prefix does not matter. exchange
    // returns the old value: false for the first matching status, true for later ones, so the
    // action runs once per watch.
    if (text.rfind("Baseline removal", 0) != 0 || ran_.exchange(true)) return;
    std::promise<void> done;
    auto over = done.get_future();
    // The promise lives on the stack of this call and is captured by reference. That works because
    // the wait below keeps the frame alive until the action has set the value.
    QMetaObject::invokeMethod(
        context_, [this, &done] {
          action_();
          done.set_value();
        },
        Qt::QueuedConnection);
    // Blocks the reporting thread while the event loop of the context's thread runs the action.
    // Were status() called on that same thread, the queued call could not be reached and the wait
    // would not end.
    over.wait();
  }

private:
  QObject* context_;
  std::function<void()> action_;
  std::atomic<bool> ran_{false};
};

// Why the user would not see the widget; empty when they do: shown, of some size, inside its
// window and not hidden behind the edges of its parents.
std::string importerWizardUnseen(const QWidget* widget) {
  // The checks run from the plainest reason to the finest, and the first that applies is returned;
  // the later ones need a widget that exists, is shown and has a size.
  if (!widget) return "missing";
  if (!widget->isVisible()) return "hidden";
  if (widget->width() <= 0 || widget->height() <= 0) {
    return "laid out " + std::to_string(widget->width()) + " x " + std::to_string(widget->height());
  }
  const QWidget* window = widget->window();
  // The whole widget has to fit, not just a part of it: a button 100 wide at x = 750 in a window
  // 800 wide ends at 850 and counts as outside.
  if (!window->rect().contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()))) {
    return "outside its window";
  }
  // Catches a widget that lies within the window's rectangle but is clipped away completely by a
  // parent, such as one scrolled out of view in a scroll area.
  if (widget->visibleRegion().isEmpty()) return "covered";
  return {};
}

// Opens one wizard per test and offers the steps a user takes as helpers. The members are public
// because the free functions and lambdas in the test tables below work on the fixture from
// outside.
class ImporterWizardTest : public testing::Test {
public:
  using Look = std::function<void(QWidget& window)>;

  QString fixture(const std::string& stem = "A") const {
    return QString::fromStdString(tavri::test::ImzMlFixture(dir_.path().string(), stem).write());
  }
  /// Fixture A's six spectra on n m/z values from first to last in equal steps.
  QString axisFixture(const std::string& stem, double first, double last, std::size_t n) const {
    tavri::test::ImzMlFixture file(dir_.path().string(), stem);
    const std::vector<double> mz = tavri::test::evenAxis(first, last, n);
    for (std::size_t k = 0; k < file.spectra().size(); ++k) {
      auto& spectrum = file.spectra()[k];
      spectrum.mz = mz;
      spectrum.intensities.resize(mz.size());
      // Gives whole numbers from 1 to 7, shifted by one from spectrum to spectrum, and so no
      // zeros. For i = 5 and k = 2 it is 1 + 7 % 7 = 1.
      for (std::size_t i = 0; i < mz.size(); ++i) spectrum.intensities[i] = static_cast<float>(1 + (i + k) % 7);
      // The preset value goes with the intensities just replaced, so it is cleared rather than
      // written next to data it does not fit.
      spectrum.tic.reset();
    }
    return QString::fromStdString(file.write());
  }
  QString fixtureWithoutPixelSize() const {
    tavri::test::ImzMlFixture file(dir_.path().string(), "NoPixelSize");
    // Empty scan settings leave out the pixel size; on adding such a file the wizard has to ask
    // for it in an ImzmlConfigDialog.
    file.withScanSettingsParams("");
    return QString::fromStdString(file.write());
  }

  template <class T>
  T* onPage(const char* name) const {
    // The search starts at the current page, so a widget with the same name on another page is not
    // found. The result is null when the name or the type does not match.
    return wizard_->currentPage()->findChild<T*>(name);
  }

  // What a user does, on the widgets they see.
  void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    // A hidden, cut-off or covered button fails the test here instead of being pressed anyway.
    // ASSERT leaves just this helper, so the test itself goes on and may report further failures
    // that follow from this one.
    ASSERT_EQ(importerWizardUnseen(button), "") << button->objectName().toStdString() << " " << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void next() { click(wizard_->button(QWizard::NextButton)); }
  /// The add button, and the file dialog answered with the path; `thenAsked` queues the answers
  /// to what the adding asks next.
  void addDataSet(const QString& path, const std::function<void()>& thenAsked = {}) {
    // Counted before the click, this number is the index of the dialog that the click opens: after
    // two earlier prompts it is 2, and asked()[2] is the new one. The answers from `thenAsked` are
    // queued behind the path because their dialogs come up after the file dialog.
    const std::size_t before = prompts_.asked().size();
    prompts_.answerFile(path);
    if (thenAsked) thenAsked();
    click(wizard_->findChild<QToolButton*>("addSequenceButton"));
    ASSERT_GT(prompts_.asked().size(), before);
    EXPECT_EQ(prompts_.asked()[before].dialogClass, "QFileDialog");
  }
  /// Into the sources page, one data set added.
  void toDataSets() {
    // Needs an open wizard that still stands on the first page, since it presses Next once.
    next();
    addDataSet(fixture());
  }
  /// The tree row's middle, left of the row's action icons.
  QPoint rowPoint(const QModelIndex& index) const {
    // Stays 40 pixels from the left edge, or at the middle of a narrow row: a row 300 wide gives
    // min(40, 150) = 40, one 60 wide gives min(40, 30) = 30.
    const QRect rect = tree()->visualRect(index);
    return QPoint(rect.left() + std::min(40, rect.width() / 2), rect.center().y());
  }
  void doubleClickRow(const QModelIndex& index) {
    // What the user double-clicks has been drawn (the row's icons find their place then).
    QCoreApplication::processEvents();
    // A double click as the window system delivers it: press, release, double click, release.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(index));
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(index));
    QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(index));
  }
  QTreeView* tree() const { return wizard_->findChild<QTreeView*>("treeView"); }
  /// The import to the target, the save dialog answered; `whileRunning` looks on in the middle.
  void import(const QString& target, const std::function<void()>& whileRunning = {}) {
    if (whileRunning) {
      // Replaces the factory set in open(), so it has to happen before the Finish button starts
      // the run. The minimum is ignored because the status watch works with its own of 0.
      wizard_->findChild<ProgressPage*>()->setDiskSpaceWatchFactory([this, whileRunning](const std::string& path,
                                                                                         std::uint64_t) {
        return std::unique_ptr<tavri::CheckDiskSpaceCallback>(
            std::make_unique<ImporterWizardStatusWatch>(path, wizard_.get(), whileRunning));
      });
    }
    prompts_.answerFile(target);
    // The click returns when the run is over; the tests rely on this when they look for the target
    // file or the report straight afterwards.
    click(wizard_->button(QWizard::FinishButton));
  }
  /// Looks at the next modal dialog of that kind, then presses its Cancel (or its only button).
  template <typename Dialog>
  void lookAtNext(const Look& look) {
    // `look` is captured by value because the lambda runs later, when the dialog comes up, and by
    // then the caller's argument may be gone.
    prompts_.answerDialog<Dialog>([look](Dialog& dialog) {
      look(dialog);
      // The word `template` is needed because the dialog's type depends on the template parameter.
      auto* buttons = dialog.template findChild<QDialogButtonBox*>();
      // button() returns null when the box has no Cancel; the next line then falls back to the
      // first button there is.
      QAbstractButton* close = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
      if (!close && buttons && !buttons->buttons().isEmpty()) close = buttons->buttons().first();
      if (close) QTest::mouseClick(close, Qt::LeftButton);
    });
  }

  void open(const QStringList& files, QSize size = QSize()) {
    wizard_ = std::make_unique<ImporterWizard>(files, nullptr);
    // Installed as soon as the wizard exists, so a run started by a test measures the constant
    // space. Tests that need another watch set their own factory after open().
    wizard_->findChild<ProgressPage*>()->setDiskSpaceWatchFactory(&importerWizardWatch);
    // A default QSize is invalid and leaves the wizard at its own size.
    if (size.isValid()) wizard_->resize(size);
    wizard_->show();
    // Positions and visible regions, on which the visibility checks depend, mean something only
    // once the window is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard_.get()));
  }

  // Triggers the button directly, without asking whether a user could see it, unlike click(). A
  // disabled button ignores the call, so tests check the page id afterwards.
  void press(QWizard::WizardButton which) { wizard_->button(which)->click(); }
  int dataSets() const { return wizard_->findChild<QTreeView*>("treeView")->model()->rowCount(); }
  QRadioButton* radio(const char* name) const { return wizard_->findChild<QRadioButton*>(name); }

  // The order of declaration is also the order of lifetime: the wizard comes last and is destroyed
  // first, while the folder, the clock and the prompts still exist.
  tavri::test::TempDir dir_;
  tavri::test::FixedLocalTime clock_;
  tavri::test::ScriptedPrompts prompts_;
  std::unique_ptr<ImporterWizard> wizard_;
};

TEST_F(ImporterWizardTest, StartsOnTheInstrumentPageWithTof) {
  open({});
  EXPECT_EQ(wizard_->windowTitle(), "Import Wizard");
  EXPECT_EQ(wizard_->currentId(), 0);
  EXPECT_EQ(wizard_->currentPage()->title(), "Instrument type");
  EXPECT_TRUE(radio("tofRadioButton")->isChecked());
  EXPECT_EQ(radio("tofRadioButton")->text(), "Time-of-flight (TOF) ");
  // The button for opening the imported data appears after a finished run, so it must not be
  // visible at the start.
  EXPECT_FALSE(wizard_->button(QWizard::CustomButton1)->isVisible());
  EXPECT_FALSE(wizard_->windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST_F(ImporterWizardTest, EscapeKeepsTheWizardOpen) {
  open({});
  // A QDialog closes on Escape by default. The key goes to the wizard itself and then to the
  // widget with the focus, since a key typed by a user arrives at the latter first.
  QTest::keyClick(wizard_.get(), Qt::Key_Escape);
  QWidget* focus = wizard_->focusWidget() ? wizard_->focusWidget() : wizard_.get();
  QTest::keyClick(focus, Qt::Key_Escape);
  EXPECT_TRUE(wizard_->isVisible());
  EXPECT_EQ(wizard_->currentId(), 0);
}

TEST_F(ImporterWizardTest, FtWithoutDataAsksNothing) {
  open({});
  radio("ftRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  EXPECT_TRUE(prompts_.boxes().empty());
  EXPECT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(wizard_->windowTitle(), "Import : FT Project");
}

TEST_F(ImporterWizardTest, ChangingTheTypeWithDataAsksAndNoKeepsEverything) {
  open({fixture()});
  // Queued well before it is needed: the first Next asks nothing because TOF is kept, and the
  // answer is used when FT is chosen further down.
  prompts_.answer(QMessageBox::No);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(wizard_->windowTitle(), "Import : TOF Project");
  ASSERT_EQ(dataSets(), 1);
  press(QWizard::BackButton);

  radio("ftRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].text, "Changing the project type will clear all your data sets.\nContinue?");
  EXPECT_EQ(wizard_->currentId(), 0);
  EXPECT_EQ(wizard_->windowTitle(), "Import : TOF Project");

  // The refused change left the project a TOF project, so choosing TOF again is no change and must
  // not ask a second time.
  radio("tofRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  EXPECT_EQ(prompts_.boxes().size(), 1u) << "no change, no question";
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(dataSets(), 1) << "the data set is still there";

  press(QWizard::BackButton);
  prompts_.answer(QMessageBox::Yes);
  radio("ftRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(wizard_->windowTitle(), "Import : FT Project");
  EXPECT_EQ(dataSets(), 0);
}

TEST_F(ImporterWizardTest, AFullImportOffersToOpenTheNewProject) {
  open({fixture()});
  const QString target = QString::fromStdString(dir_.file("new.tvl"));
  // Waits in the queue through four pages; the save dialog that uses it opens when Import is
  // pressed on the summary page.
  prompts_.answerFile(target);
  QSignalSpy opened(wizard_.get(), &ImporterWizard::openImportedDatasetButtonClicked);

  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  // The same button changes its text along the way: "Finish" on this page, "Import" on the summary
  // page, and "Finish" again after the run.
  EXPECT_EQ(wizard_->button(QWizard::FinishButton)->text(), "Finish");
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 2);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 3);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 4);
  EXPECT_EQ(wizard_->button(QWizard::FinishButton)->text(), "Import");
  press(QWizard::FinishButton);

  EXPECT_TRUE(prompts_.boxes().empty());
  EXPECT_TRUE(std::filesystem::exists(target.toStdString()));
  ASSERT_TRUE(wizard_->button(QWizard::CustomButton1)->isVisible());
  EXPECT_EQ(wizard_->button(QWizard::CustomButton1)->text(), "Open Imported &Dataset");
  EXPECT_EQ(wizard_->button(QWizard::FinishButton)->text(), "Finish");
  press(QWizard::CustomButton1);
  // The signal carries the path of the file just written, and the wizard closes itself after
  // sending it.
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.first().first().toString(), target);
  EXPECT_FALSE(wizard_->isVisible());
}

TEST_F(ImporterWizardTest, BackFromTheBinningPageTakesTheDataSetsBackToTheSourcesPage) {
  open({fixture()});
  press(QWizard::NextButton);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 2);
  press(QWizard::BackButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(dataSets(), 1);
  // Entering the binning page a second time shows whether the data set really came back with Back:
  // if it had stayed behind, the page would have no m/z values to count.
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 2);
  // Fixture A's five m/z values: the binning page sees the data set again.
  EXPECT_EQ(wizard_->findChild<QSpinBox*>("numberOfDatapointsBox")->value(), 5);
  EXPECT_TRUE(prompts_.boxes().empty());
}

TEST_F(ImporterWizardTest, TheWindowCannotBeClosedDuringTheImport) {
  open({fixture()});
  const QString target = QString::fromStdString(dir_.file("new.tvl"));
  prompts_.answerFile(target);
  prompts_.answer(QMessageBox::Ok);
  // Three states keep apart an action that did not run (-1), a window that closed (0) and one that
  // stayed open (1). It is atomic because a run reports from its own thread while the test reads
  // the result afterwards.
  std::atomic<int> stayedOpen{-1};  // -1: no attempt
  wizard_->findChild<ProgressPage*>()->setDiskSpaceWatchFactory([&](const std::string& path, std::uint64_t) {
    return std::unique_ptr<tavri::CheckDiskSpaceCallback>(std::make_unique<ImporterWizardStatusWatch>(
        path, wizard_.get(), [&] {
          // The warning box comes up inside close(), where the queued Ok answers it, so the next
          // line sees the state after the refusal.
          wizard_->close();
          stayedOpen = wizard_->isVisible() ? 1 : 0;
        }));
  });
  // Four steps lead from page 0 to page 4.
  for (int page = 0; page < 4; ++page) press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 4);
  press(QWizard::FinishButton);

  EXPECT_EQ(stayedOpen, 1);
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Cannot close");
  EXPECT_EQ(prompts_.boxes()[0].text, "The window can not be closed during import");
  EXPECT_TRUE(std::filesystem::exists(target.toStdString())) << "the run went on to the end";
  wizard_->close();
  EXPECT_FALSE(wizard_->isVisible()) << "after the run it closes";
}

// A folder typed into the save dialog that is not there: one box names it, the summary is
// back for another place, and the import into an existing folder then goes through.
TEST_F(ImporterWizardTest, AFolderThatDoesNotExistIsNamedInOneBoxAndASecondPlaceImports) {
  open({});
  // Has to follow open(), which installs the factory with the constant query; that one would
  // report ample space even for a folder that does not exist.
  wizard_->findChild<ProgressPage*>()->setDiskSpaceWatchFactory(&importerWizardVolumeWatch);
  toDataSets();
  // `page` names the page each step arrives at: toDataSets() ended on page 1, so the three steps
  // reach 2, 3 and 4.
  for (int page = 2; page <= 4; ++page) next();
  ASSERT_EQ(wizard_->currentId(), 4);
  const std::filesystem::path missing = dir_.path() / "missing";
  const QString refused = QString::fromStdString((missing / "p.tvl").string());
  prompts_.answerFile(refused);
  prompts_.answer(QMessageBox::Ok);
  click(wizard_->button(QWizard::FinishButton));

  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title.toStdString(), "Error");
  EXPECT_EQ(prompts_.boxes()[0].text.toStdString(), "Cannot import to " + refused.toStdString() + ".\nThe folder " +
                                                        missing.string() +
                                                        " does not exist. Please choose an existing folder.");
  // The refused import must not have created the folder along the way.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(wizard_->currentId(), 4);
  // The header the user reads is the summary's again, not a run that is not there.
  const QString summary = "Check the settings and start the import";
  EXPECT_EQ(wizard_->currentPage()->subTitle().toStdString(), summary.toStdString());
  // The page's subtitle can be right while the header on the screen still shows the old text, so a
  // visible label with this text is looked for as well.
  const auto labels = wizard_->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
    return label->text() == summary && importerWizardUnseen(label).empty();
  }));
  EXPECT_EQ(wizard_->button(QWizard::FinishButton)->text(), "Import");
  EXPECT_TRUE(wizard_->button(QWizard::FinishButton)->isEnabled());
  EXPECT_TRUE(wizard_->button(QWizard::BackButton)->isEnabled());

  const QString target = QString::fromStdString(dir_.file("p.tvl"));
  import(target);
  // Still the one box from the refused folder: the second import raised none.
  EXPECT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(target.toStdString()));
  EXPECT_EQ(wizard_->currentPage()->subTitle(), "Import finished");
  EXPECT_TRUE(wizard_->button(QWizard::CustomButton1)->isVisible());
}

TEST_F(ImporterWizardTest, AnImportProjectLoadsIntoTheSourcesPage) {
  const std::string saved = dir_.file("saved.tvp");
  {
    ImporterModel model;
    model.addSource(tavri::test::openFixtureImzml(dir_.path(), "A"));
    model.saveProject(QString::fromStdString(saved));
  }
  open({});
  prompts_.answerFile(QString::fromStdString(saved));
  radio("existingImporProject")->setChecked(true);
  press(QWizard::NextButton);
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].title, "Load import project...");
  ASSERT_EQ(wizard_->currentId(), 1);
  // The saved model did not have a project type set, and the title names neither TOF nor FT after
  // loading it.
  EXPECT_EQ(wizard_->windowTitle(), "Import Wizard");
  EXPECT_EQ(dataSets(), 1);
  EXPECT_TRUE(prompts_.boxes().empty());
}

TEST_F(ImporterWizardTest, AFileWithoutTheWizardsProjectIsRefusedAndThePageStays) {
  const std::string other = dir_.file("other.tvp");
  tavri::ms::importproject::ImportProjectFile file;
  file.addProject(tavri::ms::importproject::ImportProject("other", dir_.path()));
  file.save(other);
  open({});
  // A single press of Next uses both answers: the file dialog comes first, then the warning about
  // the chosen file.
  prompts_.answerFile(QString::fromStdString(other));
  prompts_.answer(QMessageBox::Ok);
  radio("existingImporProject")->setChecked(true);
  press(QWizard::NextButton);
  EXPECT_EQ(wizard_->currentId(), 0);
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Warning");
  EXPECT_THAT(prompts_.boxes()[0].text.toStdString(),
              StartsWith("Tavri Lab is not able to load your import project.<br/><br/>File " + other +
                         " is not a valid Tavri Lab import project:"));
}

TEST_F(ImporterWizardTest, LoadingWithDataAsksFirstAndACancelledFileChoiceKeepsThePage) {
  open({fixture()});
  // Neither answer is used by the first Next, which asks nothing. The second Next takes both, the
  // box first and then the file dialog, where the empty path means Cancel.
  prompts_.answer(QMessageBox::Yes);
  prompts_.answerFile(QString());
  press(QWizard::NextButton);
  ASSERT_EQ(dataSets(), 1);
  press(QWizard::BackButton);
  radio("existingImporProject")->setChecked(true);
  press(QWizard::NextButton);
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].text,
            "Loading an existing import project type will clear all your data sets.\nContinue?");
  // asked() counts boxes and file dialogs together in the order they came up, so the file dialog
  // is at index 1, behind the question.
  ASSERT_EQ(prompts_.asked().size(), 2u);
  EXPECT_EQ(prompts_.asked()[1].dialogClass, "QFileDialog");
  EXPECT_EQ(wizard_->currentId(), 0);

  radio("tofRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  // The Yes clears the data sets before a file is chosen; cancelling the file dialog afterwards
  // keeps the page but does not bring them back.
  EXPECT_EQ(dataSets(), 0) << "the data sets went with the answer Yes";
}

// The wizard's buttons by their text in the lists below.
QWidget* importerWizardLayoutFind(QWizard& wizard, QWidget& window, const std::string& name) {
  // Names in angle brackets are looked up by the button's role in the wizard, the others by object
  // name in the window on show, which may be a dialog of its own.
  const std::pair<const char*, QWizard::WizardButton> buttons[] = {
      {"<Back>", QWizard::BackButton}, {"<Next>", QWizard::NextButton}, {"<Cancel>", QWizard::CancelButton},
      {"<Finish>", QWizard::FinishButton}, {"<Open Imported Dataset>", QWizard::CustomButton1}};
  for (const auto& button : buttons) {
    if (name == button.first) return wizard.button(button.second);
  }
  // A name that is not found gives null, which the visibility check reports as "missing".
  return window.findChild<QWidget*>(QString::fromStdString(name));
}

// One window to look at: the size to open the wizard with, the way there, and the widgets that
// have to be visible in it.
struct ImporterWizardLayoutCase {
  const char* name;
  QSize size;  // invalid: the wizard's own
  /// What the user does to get there; calls `look` with the window while it is shown.
  std::function<void(ImporterWizardTest&, const ImporterWizardTest::Look& look)> reach;
  std::vector<std::string> widgets;
};

// Googletest finds this function through the argument's type and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ImporterWizardLayoutCase& c, std::ostream* out) { *out << c.name; }

class ImporterWizardLayout : public ImporterWizardTest, public testing::WithParamInterface<ImporterWizardLayoutCase> {};

TEST_P(ImporterWizardLayout, ShowsItsWidgetsWhereTheUserCanSeeThem) {
  const ImporterWizardLayoutCase& c = GetParam();
  open({}, c.size);
  std::vector<std::string> unseen;
  // Guards against a case that does not reach its window: the list of unseen widgets would then be
  // empty and the test would pass without a look.
  bool looked = false;
  c.reach(*this, [&](QWidget& window) {
    looked = true;
    for (const std::string& name : c.widgets) {
      const std::string why = importerWizardUnseen(importerWizardLayoutFind(*wizard_, window, name));
      // Collects each name with its reason instead of stopping at the first, so one run shows
      // everything wrong with a layout.
      if (!why.empty()) unseen.push_back(name + ": " + why);
    }
    // Saving an image does not create its folder. The picture is taken whatever the checks found,
    // so there is one to look at after a failure.
    QDir().mkpath(TAVRI_IMPORTER_SCREENSHOT_DIR);
    window.grab().save(QString(TAVRI_IMPORTER_SCREENSHOT_DIR "/ImporterWizard-") + c.name + ".png");
  });
  EXPECT_TRUE(looked);
  EXPECT_THAT(unseen, IsEmpty());
  EXPECT_TRUE(prompts_.boxes().empty());
}

// Shared by the three cases of the sources page: empty, with a data set, and at 800 x 600, so the
// small window has to show the same widgets as the large one.
const std::vector<std::string> ImporterWizardSourcesPageWidgets = {
    "treeView", "addSequenceButton", "deleteItemButton", "moveUpButton", "moveDownButton", "openAllQsxFromDirButton",
    "saveProjectButton", "sequenceView", "graphicsView", "tileButton", "cropButton", "fliplrButton", "flipudButton",
    "zoomIn", "zoomOut", "fitInView", "<Back>", "<Next>", "<Cancel>"};

void importerWizardLookAtDataSets(ImporterWizardTest& t, const ImporterWizardTest::Look& look) {
  t.toDataSets();
  look(*t.wizard_);
}

// Each case starts on the instrument page and calls `look` while its window is shown. For a page
// this happens directly; for a modal dialog `look` is handed over before the action that opens it,
// because that action returns only after the dialog has closed. The last argument names the tests
// after their cases.
INSTANTIATE_TEST_SUITE_P(
    ImporterWizard, ImporterWizardLayout,
    testing::Values(
        ImporterWizardLayoutCase{"InstrumentType", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) { look(*t.wizard_); },
                                 {"tofRadioButton", "ftRadioButton", "existingImporProject", "<Next>", "<Cancel>"}},
        ImporterWizardLayoutCase{"DataSetsEmpty", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.next();
                                   look(*t.wizard_);
                                 },
                                 ImporterWizardSourcesPageWidgets},
        ImporterWizardLayoutCase{"DataSets", QSize(), &importerWizardLookAtDataSets, ImporterWizardSourcesPageWidgets},
        ImporterWizardLayoutCase{"DataSetsAt800x600", QSize(800, 600), &importerWizardLookAtDataSets,
                                 ImporterWizardSourcesPageWidgets},
        ImporterWizardLayoutCase{"MassRange", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.toDataSets();
                                   t.next();
                                   look(*t.wizard_);
                                 },
                                 {"autoAxisCheckBox", "customAxisWidget", "minMzSelector", "maxMzSelector",
                                  "axisTypeComboBox", "numberOfDatapointsBox", "tabWidget", "plotter",
                                  "verticalScrollBar", "<Back>", "<Next>", "<Cancel>"}},
        ImporterWizardLayoutCase{"BaselineRemoval", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.toDataSets();
                                   t.next();
                                   t.next();
                                   look(*t.wizard_);
                                 },
                                 {"qsxComboBox", "spectrumSpinBox", "originalPlotter", "baselineRemovalComboBox",
                                  "widthSpinBox", "peakWidthSlider", "resetButton", "baselinePlotter", "<Back>",
                                  "<Next>", "<Cancel>"}},
        ImporterWizardLayoutCase{"ImportSummary", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.toDataSets();
                                   for (int page = 2; page <= 4; ++page) t.next();
                                   look(*t.wizard_);
                                 },
                                 {"webView", "forceUncompressedCheckBox", "<Back>", "<Finish>", "<Cancel>"}},
        ImporterWizardLayoutCase{"ImportRunning", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.toDataSets();
                                   for (int page = 2; page <= 4; ++page) t.next();
                                   // `look` runs on the GUI thread in the middle of the import,
                                   // which the status watch holds until the look is over;
                                   // afterwards the progress widgets would have given way to the
                                   // report.
                                   t.import(QString::fromStdString(t.dir_.file("new.tvl")), [&] { look(*t.wizard_); });
                                 },
                                 {"progressWidget", "statusLabel", "progressBar", "cancelButton"}},
        ImporterWizardLayoutCase{"ImportReport", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.toDataSets();
                                   for (int page = 2; page <= 4; ++page) t.next();
                                   t.import(QString::fromStdString(t.dir_.file("new.tvl")));
                                   look(*t.wizard_);
                                 },
                                 {"webView", "<Finish>", "<Open Imported Dataset>"}},
        ImporterWizardLayoutCase{"DataSetProperties", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.toDataSets();
                                   // Queued before the double click, which opens the dialog and
                                   // does not return until its Cancel has been pressed.
                                   t.lookAtNext<SourcePropertiesDialog>(look);
                                   t.doubleClickRow(t.tree()->model()->index(0, 0));
                                 },
                                 {"tabWidget", "nameLineEdit", "imageListWidget", "buttonBox"}},
        ImporterWizardLayoutCase{"RegionProperties", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.toDataSets();
                                   const QModelIndex dataSet = t.tree()->model()->index(0, 0);
                                   QCoreApplication::processEvents();
                                   QTest::mouseClick(t.tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                                     t.rowPoint(dataSet));
                                   // The click before makes the data set the current row, and the
                                   // Right key then expands it. Its first region needs a visible
                                   // row, because the double click below is aimed at the place
                                   // where that row is drawn.
                                   QTest::keyClick(t.tree(), Qt::Key_Right);
                                   t.lookAtNext<RegionPropertiesDialog>(look);
                                   t.doubleClickRow(t.tree()->model()->index(0, 0, dataSet));
                                 },
                                 {"nameLineEdit", "buttonBox"}},
        ImporterWizardLayoutCase{"MissingInformation", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.next();
                                   t.addDataSet(t.fixtureWithoutPixelSize(),
                                                [&] { t.lookAtNext<ImzmlConfigDialog>(look); });
                                 },
                                 {"label", "pixelWidthSpinBox", "pixelHeightSpinBox", "lockPixelSize",
                                  "representationTypeComboBox", "buttonBox"}},
        ImporterWizardLayoutCase{"SequencePreference", QSize(),
                                 [](ImporterWizardTest& t, const auto& look) {
                                   t.next();
                                   const std::string sequence = t.dir_.file("scan.qsx");
                                   // An empty file is enough: the preference dialog is expected to
                                   // come up for it, and the case cancels there.
                                   std::ofstream(sequence) << "";
                                   t.addDataSet(QString::fromStdString(sequence),
                                                [&] { t.lookAtNext<SourcePreferenceDialog>(look); });
                                 },
                                 {"label", "comboBox", "label_2", "buttonBox"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tree shows the added file as a row, where the user reads its name.
struct ImporterWizardSizeCase {
  const char* name;
  QSize size;  // invalid: the wizard's own
};

void PrintTo(const ImporterWizardSizeCase& c, std::ostream* out) { *out << c.name; }

class ImporterWizardNewRow : public ImporterWizardTest, public testing::WithParamInterface<ImporterWizardSizeCase> {};

TEST_P(ImporterWizardNewRow, AnAddedFileIsARowOfTheTreeAtOnce) {
  open({}, GetParam().size);
  toDataSets();
  ASSERT_EQ(dataSets(), 1);
  EXPECT_EQ(tree()->model()->index(0, 0).data().toString(), "A");
  const QRect row = tree()->visualRect(tree()->model()->index(0, 0));
  // visualRect is empty for a row that is not shown, so this fails before the containment check
  // and the grab work with an empty rectangle.
  ASSERT_FALSE(row.isEmpty());
  EXPECT_TRUE(tree()->viewport()->rect().contains(row));
  // The row's name is drawn: dark text on the light row.
  const QImage pixels = tree()->viewport()->grab(row).toImage();
  int dark = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    // A pixel counts as dark when its grey value is below 100 of 255. Asking for more than five of
    // them tells drawn letters from a stray dark pixel.
    for (int x = 0; x < pixels.width(); ++x) dark += qGray(pixels.pixel(x, y)) < 100 ? 1 : 0;
  }
  EXPECT_GT(dark, 5);
  EXPECT_TRUE(prompts_.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(ImporterWizard, ImporterWizardNewRow,
                         testing::Values(ImporterWizardSizeCase{"DefaultSize", QSize()},
                                         ImporterWizardSizeCase{"At800x600", QSize(800, 600)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImporterWizardTest, AMissingIbdIsSaidInAModalBoxOverTheWizard) {
  open({});
  const QString imzml = fixture("Lonely");
  const QString ibd = QString::fromStdString(dir_.file("Lonely.ibd"));
  // The fixture writes the imzML file together with its ibd file, so the second is deleted
  // afterwards to leave the first alone.
  ASSERT_TRUE(QFile::remove(ibd));
  next();
  QString title, text;
  bool modal = false;
  QWidget* over = nullptr;
  bool centred = false;
  // Runs while the box is on the screen and copies what the checks need, because the box is no
  // longer there to ask once addDataSet returns.
  const auto look = [&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    modal = box.isModal();
    // A box without a parent leaves null here, which the comparison with the wizard below then
    // reports.
    over = box.parentWidget() ? box.parentWidget()->window() : nullptr;
    centred = wizard_->frameGeometry().contains(box.frameGeometry().center());
    box.grab().save(QString(TAVRI_IMPORTER_SCREENSHOT_DIR "/ImporterWizard-MissingIbd.png"));
  };
  addDataSet(imzml, [&] { prompts_.answerShown(QMessageBox::Ok, look); });
  EXPECT_EQ(title, "Error occured");
  EXPECT_EQ(text, "Invalid ibd: " + ibd + " does not exist");
  EXPECT_TRUE(modal);
  EXPECT_EQ(over, wizard_.get());
  EXPECT_TRUE(centred);
  EXPECT_EQ(dataSets(), 0);
}

// The lowest m/z of the binning page, typed out of range: Next stays disabled while the text
// stands; once the page writes its own value again (Auto), the field and Next are back.
TEST_F(ImporterWizardTest, AMassTypedOutOfRangeHoldsNextUntilThePageTakesItsOwnValueAgain) {
  open({});
  toDataSets();
  next();
  auto* autoAxis = wizard_->currentPage()->findChild<QAbstractButton*>("autoAxisCheckBox");
  auto* lowest = wizard_->currentPage()->findChild<QAbstractSpinBox*>("minMzSelector");
  ASSERT_NE(lowest, nullptr);
  QAbstractButton* nextButton = wizard_->button(QWizard::NextButton);
  ASSERT_TRUE(nextButton->isEnabled());
  auto* edit = lowest->findChild<QLineEdit*>();
  // The page's own value, shown greyed while Auto is on.
  EXPECT_FALSE(lowest->isEnabled());
  // Which colour is drawn depends on the widget's state, and a disabled field uses the Disabled
  // group. Checking the three groups makes sure that the greyed field is not red either.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    EXPECT_NE(edit->palette().color(group, QPalette::Text), QColor(Qt::red)) << lowest->text().toStdString();
  }
  click(autoAxis);
  ASSERT_TRUE(lowest->isEnabled() && lowest->isVisible());
  // Kept to compare with at the end, when switching Auto on again has to bring back exactly this
  // text.
  const QString before = lowest->text();
  QTest::mouseClick(lowest, Qt::LeftButton, Qt::NoModifier, QPoint(lowest->width() / 2, lowest->height() / 2));
  QTest::keyClick(lowest, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(lowest, "1e30");
  // Return must neither replace the refused text nor move the wizard on; the checks below cover
  // both. The expected text shows that the field's suffix survives the selecting and typing.
  QTest::keyClick(lowest, Qt::Key_Return);
  EXPECT_EQ(lowest->text(), "1e30 m/z");
  EXPECT_FALSE(nextButton->isEnabled());
  EXPECT_EQ(wizard_->currentId(), 2);  // still the binning page
  // The field's text is drawn red while it is refused.
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
  // The second click switches Auto on again; the page then writes its own value, which also ends
  // the refusal.
  click(autoAxis);
  EXPECT_EQ(lowest->text(), before);
  EXPECT_NE(edit->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
  EXPECT_TRUE(nextButton->isEnabled());
}

// Numbers typed on the mass-range page, Auto cleared, each field left with Tab, on a data set of
// m/z 100 to 1000 in steps of 1 (901 values): the page acts on the number typed, not on those its
// text passes through ("100" on the way to "1000" is the minimal mass), and Next goes on to the
// baseline page or says why it cannot, the wizard staying usable.
struct ImporterWizardTyped {
  const char* field;
  const char* text;
};

// One row of typing and its outcome: the fields are filled in the order given, then the range, the
// number of data points and the largest number allowed are compared.
struct ImporterWizardMassRangeCase {
  const char* name;
  std::vector<ImporterWizardTyped> typed;
  double minMz;
  double maxMz;
  int points;  // "Resulting data points" afterwards
  int mostPoints;  // its largest value then
  /// The refusal at Next; empty when Next goes on.
  const char* refusal;
  /// What the user then clicks to give the range its data points back.
  const char* recovery = "autoAxisCheckBox";
};

void PrintTo(const ImporterWizardMassRangeCase& c, std::ostream* out) { *out << c.name; }

class ImporterWizardMassRange : public ImporterWizardTest,
                                public testing::WithParamInterface<ImporterWizardMassRangeCase> {
public:
  /// A click into the visible field, its number selected, the text typed, then Tab.
  void typeInto(const ImporterWizardTyped& typed) {
    auto* field = onPage<QAbstractSpinBox>(typed.field);
    ASSERT_EQ(importerWizardUnseen(field), "") << typed.field;
    ASSERT_TRUE(field->isEnabled()) << typed.field;
    // The click gives the field the focus and Ctrl+A selects its number, so the typed text
    // replaces the old one instead of being inserted into it.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() / 2, field->height() / 2));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, typed.text);
    QTest::keyClick(field, Qt::Key_Tab);
    // Leaving the field is what ends the input. If the focus had stayed, the values checked later
    // would be those of an unfinished entry.
    EXPECT_FALSE(field->hasFocus()) << typed.field;
  }
};

TEST_P(ImporterWizardMassRange, TheTypedNumberDecidesAndNextGoesOnOrSaysWhy) {
  const ImporterWizardMassRangeCase& c = GetParam();
  open({});
  next();
  // 901 values from 100 to 1000 lie 900 / 900 = 1 apart, so the number of data points in a
  // narrower range can be counted directly.
  addDataSet(axisFixture("Wide", 100, 1000, 901));
  ASSERT_EQ(dataSets(), 1);
  next();
  ASSERT_EQ(wizard_->currentId(), 2);
  // Back from the file dialog, the user's keys go to the wizard: focus moves on Tab there.
  wizard_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(wizard_.get()));
  auto* points = onPage<QSpinBox>("numberOfDatapointsBox");
  ASSERT_EQ(points->value(), 901);
  click(onPage<QAbstractButton>("autoAxisCheckBox"));
  for (const auto& typed : c.typed) typeInto(typed);

  EXPECT_EQ(onPage<QDoubleSpinBox>("minMzSelector")->value(), c.minMz);
  EXPECT_EQ(onPage<QDoubleSpinBox>("maxMzSelector")->value(), c.maxMz);
  EXPECT_EQ(points->value(), c.points);
  EXPECT_EQ(points->maximum(), c.mostPoints);
  // Typing alone must not raise a box, even for a range that is refused later; the refusal belongs
  // to Next.
  ASSERT_TRUE(prompts_.boxes().empty());

  if (*c.refusal == '\0') {
    next();
    EXPECT_EQ(wizard_->currentId(), 3);
    EXPECT_TRUE(prompts_.boxes().empty());
    return;
  }
  QString title, text;
  bool over = false;
  // The lambda fills the locals above by reference. It runs inside next() below, while they still
  // exist.
  prompts_.answerShown(QMessageBox::Ok, [&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    over = box.isModal() && box.parentWidget() && box.parentWidget()->window() == wizard_.get();
  });
  next();
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(text, c.refusal);
  EXPECT_TRUE(over);
  ASSERT_EQ(wizard_->currentId(), 2);
  // Still usable: the data points come back, and Next goes on.
  click(onPage<QAbstractButton>(c.recovery));
  // Both ways of recovery end at 901: Auto restores the whole range from 100 to 1000, and the
  // reset button raises the number to the most that this range allows.
  EXPECT_EQ(points->value(), 901);
  next();
  EXPECT_EQ(wizard_->currentId(), 3);
  // The one box is the refusal from before; the second Next went on without another.
  EXPECT_EQ(prompts_.boxes().size(), 1u);
}

// Two data sets whose ranges meet at 550: the common axis would be that one value.
TEST_F(ImporterWizardTest, DataSetsSharingOneMassAreRefusedAtNext) {
  open({});
  next();
  // Steps of 50: the first set has 100, 150, ..., 550 and the second 550, 600, ..., 1000. The
  // larger minimum and the smaller maximum are both 550, which leaves a single data point.
  addDataSet(axisFixture("Low", 100, 550, 10));
  addDataSet(axisFixture("High", 550, 1000, 10));
  ASSERT_EQ(dataSets(), 2);
  next();
  ASSERT_EQ(wizard_->currentId(), 2);
  EXPECT_EQ(onPage<QSpinBox>("numberOfDatapointsBox")->value(), 1);
  QString text;
  prompts_.answerShown(QMessageBox::Ok, [&](QMessageBox& box) { text = box.text(); });
  next();
  EXPECT_EQ(text, "The mass ranges of the data sets share a single m/z value: there is no common mass range to "
                  "resample onto.");
  EXPECT_EQ(wizard_->currentId(), 2);
  // Back to the data sets, the wizard goes on as before.
  click(wizard_->button(QWizard::BackButton));
  EXPECT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(dataSets(), 2);
}

// At steps of 1 a range from a to b holds b - a + 1 data points: 550 - 100 + 1 = 451 and 1000 -
// 150 + 1 = 851. With "FewerPoints" the range stays whole, so 250 is the chosen number while 901
// remains the maximum. Equal masses give 550 - 550 + 1 = 1 in the same way, which Next refuses.
INSTANTIATE_TEST_SUITE_P(
    TypedRanges, ImporterWizardMassRange,
    testing::Values(
        // The maximum retyped as it stood: nothing changes (its text passes through "100").
        ImporterWizardMassRangeCase{"MaximumRetyped", {{"maxMzSelector", "1000"}}, 100, 1000, 901, 901, ""},
        // 100, 101, ..., 550; and 150, ..., 1000.
        ImporterWizardMassRangeCase{"MaximumLowered", {{"maxMzSelector", "550"}}, 100, 550, 451, 451, ""},
        ImporterWizardMassRangeCase{"MinimumRaised", {{"minMzSelector", "150"}}, 150, 1000, 851, 851, ""},
        ImporterWizardMassRangeCase{"FewerPoints", {{"numberOfDatapointsBox", "250"}}, 100, 1000, 250, 901, ""},
        ImporterWizardMassRangeCase{"MaximumAtTheMinimum", {{"maxMzSelector", "100"}}, 100, 100, 1, 1,
                                    "The minimal and the maximal mass are equal: choose a maximal mass above "
                                    "the minimal mass."},
        ImporterWizardMassRangeCase{"MinimumAtTheMaximum", {{"minMzSelector", "1000"}}, 1000, 1000, 1, 1,
                                    "The minimal and the maximal mass are equal: choose a maximal mass above "
                                    "the minimal mass."},
        // Widening keeps the one data point the narrow range had, until the reset button.
        ImporterWizardMassRangeCase{"OnePointWidened", {{"maxMzSelector", "100"}, {"maxMzSelector", "1000"}}, 100,
                                    1000, 1, 1,
                                    "The common mass axis needs at least 2 data points: press \"Set to Maximum\" "
                                    "beside \"Resulting data points\".",
                                    "resetNumberOfDatapointsButton"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pixel size asked for a file without one, typed by a careless user after 9999 µm: a size
// refused keeps its text, keeps OK disabled and is not replaced by the size typed before.
struct ImporterWizardPixelSizeCase {
  const char* name;
  const char* typed;
  // The text in the field after typing. It equals the typed text in each case of the table,
  // because a refused size is not rewritten.
  const char* shown;
  // Whether OK is enabled for the text, and so whether the data set is added in the end.
  bool taken;
  double size;  // the data set's pixel size once OK is pressed
  // After Return, where the box took the number but the dialog does not: 0 is no size.
  const char* shownAfterReturn = nullptr;
};

void PrintTo(const ImporterWizardPixelSizeCase& c, std::ostream* out) { *out << c.name; }

class ImporterWizardPixelSize : public ImporterWizardTest,
                                public testing::WithParamInterface<ImporterWizardPixelSizeCase> {};

TEST_P(ImporterWizardPixelSize, ASizeIsTakenAsTypedOrOkStaysDisabled) {
  const ImporterWizardPixelSizeCase& c = GetParam();
  open({});
  next();
  bool accepted = false;
  double taken = 0.0;
  auto type = [](QAbstractSpinBox* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() / 2));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty text sends no keys and would leave the selected 9999 standing, so the
    // selection is deleted explicitly.
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  };
  addDataSet(fixtureWithoutPixelSize(), [&] {
    prompts_.answerDialog<ImzmlConfigDialog>([&](ImzmlConfigDialog& dialog) {
      auto* width = dialog.findChild<QAbstractSpinBox*>("pixelWidthSpinBox");
      QPushButton* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
      ASSERT_TRUE(width->isVisible() && width->height() > 0);
      // A valid size comes first, so that OK is enabled and there is an earlier number that could
      // wrongly come back when the next text is refused.
      type(width, "9999");
      ASSERT_TRUE(ok->isEnabled());
      type(width, c.typed);
      EXPECT_EQ(width->text(), c.shown);
      EXPECT_EQ(ok->isEnabled(), c.taken);
      // Return presses OK only on a size taken.
      QTest::keyClick(width, Qt::Key_Return);
      // On a size taken, Return closes the dialog, which is then no longer visible; on a refused
      // one it has to stay open.
      EXPECT_EQ(dialog.isVisible(), !c.taken);
      if (dialog.isVisible()) {
        EXPECT_EQ(width->text(), c.shownAfterReturn ? c.shownAfterReturn : c.shown);
        // The click lands on a disabled button and must change nothing. The dialog is then
        // rejected by hand, since otherwise it would stay open and addDataSet would not return.
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
        return;
      }
      accepted = true;
      // Read here because the dialog is sure to exist only while its answer runs; the comparison
      // with the expected size follows outside.
      taken = dialog.getConfig().pixelSizeX.value;
    });
  });
  EXPECT_EQ(accepted, c.taken);
  EXPECT_EQ(dataSets(), c.taken ? 1 : 0);
  if (c.taken) EXPECT_DOUBLE_EQ(taken, c.size);
}

// The smallest size taken is 0.01 and the largest 9999, so 9999.01 is just above. "Zero" is the
// odd one out: the field takes the number and shows it as 0.00 after Return, yet OK stays disabled
// because the dialog does not accept it as a size.
INSTANTIATE_TEST_SUITE_P(
    TypedSizes, ImporterWizardPixelSize,
    testing::Values(ImporterWizardPixelSizeCase{"Negative", "-5", "-5", false, 0},
                    ImporterWizardPixelSizeCase{"Exponent", "1e30", "1e30", false, 0},
                    ImporterWizardPixelSizeCase{"FarAbove", "99999999999999", "99999999999999", false, 0},
                    ImporterWizardPixelSizeCase{"JustAbove", "9999.01", "9999.01", false, 0},
                    ImporterWizardPixelSizeCase{"Letters", "abc", "abc", false, 0},
                    ImporterWizardPixelSizeCase{"Empty", "", "", false, 0},
                    ImporterWizardPixelSizeCase{"Zero", "0", "0", false, 0, "0.00"},
                    ImporterWizardPixelSizeCase{"Smallest", "0.01", "0.01", true, 0.01},
                    ImporterWizardPixelSizeCase{"Largest", "9999", "9999", true, 9999},
                    ImporterWizardPixelSizeCase{"Good", "12.5", "12.5", true, 12.5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
