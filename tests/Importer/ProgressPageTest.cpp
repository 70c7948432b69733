/*
 * Takes the import wizard's summary page from its settings text to a finished, cancelled, refused
 * or failed import, with disk space, clock and prompts under the test's control. The fixture fills
 * an ImporterModel with data sets, configure() sets the mass axis and baseline removal, showPage()
 * puts the page into a QWizard, and pressImport() starts the run through the Finish button.
 * Answers to file dialogs and message boxes must be queued before that click, because they are
 * used up while it is being handled. The disk-space watch from the page's factory also receives
 * the run's status, which lets a test cancel at a chosen step. Results are read from the page, the
 * wizard's buttons, the recorded boxes and the files on disk.
 */
#include "Importer/ProgressPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMetaObject>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QWizard>

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Storage/StorageOpenAndMigrationAssistant.h"
#include "tavri/CheckDiskSpaceCallback.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"
#include "tavri/platform/WholeFileLock.h"
#include "tests/Importer/ImporterTestSources.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// 1024 * 1024 * 1024 bytes, in 64 bits because multiples such as 100 GiB do not fit into 32.
constexpr std::uint64_t ProgressPageGiB = 1073741824;

// A watch whose first measurement is taken before the run starts, so whether the run sees
// "too low" does not depend on which thread comes first.
std::unique_ptr<tavri::CheckDiskSpaceCallback> progressPageMeasuredWatch(const std::string& path,
                                                                         std::uint64_t minimum,
                                                                         std::uint64_t available) {
  // The lowest free space stays at the largest uint64 until something has been measured, so the
  // loop below ends with the first measurement. The interval of one hour keeps a second one out of
  // the test. `available` must not be that largest value itself, or the loop would not end.
  auto watch = std::make_unique<tavri::CheckDiskSpaceCallback>(
      path, minimum, [available](const std::string&) { return available; }, std::chrono::hours(1));
  while (watch->getLowestFreeSpace() == std::numeric_limits<std::uint64_t>::max()) std::this_thread::yield();
  return watch;
}

// Presses the progress panel's Cancel (and has it answered) when the run reports a status that
// begins with the given text ("Baseline removal" follows the creation of the project file), and
// holds the run until the press is done.
class ProgressPageCancellingWatch : public tavri::CheckDiskSpaceCallback {
public:
  /// The press goes to the test's flag (1, and 2 when the target existed then): the page
  /// destroys the watch when the run ends.
  ProgressPageCancellingWatch(const std::string& path, QAbstractButton* cancel, std::atomic<int>& pressed,
                              std::string status)
      : CheckDiskSpaceCallback(path, 0, [](const std::string&) { return 100 * ProgressPageGiB; },
                               std::chrono::hours(1)),
        path_(path),
        cancel_(cancel),
        pressed_(pressed),
        status_(std::move(status)) {}

  // Must be called from a thread other than the GUI thread: it blocks until the GUI thread has
  // handled the queued click, and would wait for itself there.
  void status(std::uint64_t, std::uint64_t, const std::string& text) override {
    // Searching with rfind at position 0 only matches a prefix. The second condition limits the
    // press to once per test, even if several later statuses begin with the same text.
    if (text.rfind(status_, 0) != 0 || pressed_ != 0) return;
    // Set before the click, so the value tells whether the project file existed at the moment of
    // cancelling: 2 if it did, 1 if not.
    pressed_ = std::filesystem::exists(path_) ? 2 : 1;
    std::promise<void> confirmed;
    auto done = confirmed.get_future();
    // Widgets may only be touched on the GUI thread, so the click is queued there. The promise is
    // fulfilled after click() returns, by which time the question it raises has been answered.
    QMetaObject::invokeMethod(
        cancel_, [this, &confirmed] {
          cancel_->click();
          confirmed.set_value();
        },
        Qt::QueuedConnection);
    // The lambda refers to `confirmed` on this stack frame, so the function must not return before
    // the lambda has finished with it.
    done.wait();
  }

private:
  std::string path_;
  QAbstractButton* cancel_;
  // Atomic because the run's thread writes it and the test's thread reads it.
  std::atomic<int>& pressed_;
  std::string status_;
};

class ProgressPageTest : public testing::Test {
protected:
  ProgressPageTest() : model_(std::make_shared<ImporterModel>()) { model_->setProjectType(0); }

  // An empty name keeps the one the source came with. Renaming has to happen before the source is
  // moved into the model.
  void addFixture(const std::string& stem, const QString& name = QString()) {
    auto source = tavri::test::openFixtureImzml(dir_.path(), stem);
    if (!name.isEmpty()) source->setName(name.toStdString());
    model_->addSource(std::move(source));
  }

  // The binning and baseline pages' part: the common axis, Convolution of width 20.
  void configure() {
    // Call this once the sources are in the model, since the common axis is worked out for them.
    model_->updateCommonMassAxis();
    auto& removal = model_->getBaselineRemoval();
    // The type comes first and the parameters are fetched afterwards, so that the values go to the
    // parameters of the chosen type.
    removal.setType(tavri::ms::importproject::BaselineRemovalType::Convolution);
    removal.getParameters()->set("sigma", 20.0);
    removal.getParameters()->set("iterations", std::int32_t{20});
    removal.getParameters()->set("filtersize", std::int32_t{20});
  }

  // `available` is what the watch measures during the run. It is separate from the 2 GiB reported
  // below as free before the run, and the difference between the two is what the low-space message
  // calls used. The default of 100 GiB never stops a run.
  void showPage(std::uint64_t available = 100 * ProgressPageGiB) {
    // QWizard offers its first custom button only with this option set. When it is visible is then
    // up to the page.
    wizard_.setOption(QWizard::HaveCustomButton1, true);
    wizard_.setButtonText(QWizard::CustomButton1, "Open Imported &Dataset");
    page_ = new ProgressPage(model_, &wizard_);
    // As the only page, number 4 is also where the wizard starts.
    wizard_.setPage(4, page_);
    page_->setFreeSpaceProvider([](const std::string&) { return 2 * ProgressPageGiB; });
    page_->setDiskSpaceWatchFactory([available](const std::string& path, std::uint64_t minimum) {
      return progressPageMeasuredWatch(path, minimum, available);
    });
    wizard_.show();
  }

  // The click returns when the run is over and its prompts are answered, so tests can check the
  // outcome on the next line. After a finished import the same button closes the wizard.
  void pressImport() { wizard_.button(QWizard::FinishButton)->click(); }
  /// The panel's Cancel is pressed when the run reports the status; `pressed` outlives the run.
  void cancelAt(const std::string& status, std::atomic<int>& pressed) {
    // Use this after showPage(): before it there is no page, and showPage() would install its own
    // factory over this one.
    auto* cancel = page_->findChild<QToolButton*>("cancelButton");
    ASSERT_NE(cancel, nullptr);
    // The minimum is ignored. This watch works with a minimum of 0 and 100 GiB free, so only the
    // press can stop the run.
    page_->setDiskSpaceWatchFactory([cancel, &pressed, status](const std::string& path, std::uint64_t) {
      return std::unique_ptr<tavri::CheckDiskSpaceCallback>(
          std::make_unique<ProgressPageCancellingWatch>(path, cancel, pressed, status));
    });
  }

  // Plain text is what the user reads, with the markup gone and escaped characters restored.
  QString text() const { return page_->findChild<QTextBrowser*>("webView")->toPlainText(); }
  QString target(const std::string& name = "out.tvl") const { return QString::fromStdString(dir_.file(name)); }

  static bool exists(const QString& path) { return std::filesystem::exists(path.toStdString()); }
  // Reads how the project was really written. The summary's compression line does not tell, as the
  // forced uncompressed case shows.
  static std::string compressedTag(const QString& path) {
    tavri::ms::storage::hdf5::HDF5File file(path.toStdString(), false);
    return file.getTag(tavri::ms::storage::hdf5::Hdf5Path("/"), "Compressed");
  }

  // Declared first and so destroyed last: the wizard and the model are gone before the folder that
  // holds their files.
  tavri::test::TempDir dir_;
  // Holds the local time still, which makes the report's start time predictable: 2026-05-04
  // 12:00:00.
  tavri::test::FixedLocalTime clock_{2026, 5, 4, 12, 0, 0};
  std::shared_ptr<ImporterModel> model_;
  QWizard wizard_;
  // Belongs to wizard_ and is null until showPage().
  ProgressPage* page_ = nullptr;
};

TEST_F(ProgressPageTest, SummaryShowsTheSettingsAndTheDataSets) {
  addFixture("A");
  configure();
  showPage();
  EXPECT_EQ(page_->title(), "Import summary");
  EXPECT_EQ(page_->subTitle(), "Check the settings and start the import");
  // The order matters as well as the text: other tests pick the baseline line by its index, 5.
  const QStringList expected{"Import settings:",
                             "Project Type: Time-of-flight (TOF)",
                             "Mass range: 100 m/z - 200 m/z",
                             "Data points: 5",
                             "Resample method: Auto",
                             "Baseline removal: Convolution (Width: 20)",
                             "Compression: Enabled"};
  EXPECT_EQ(page_->getSettingsLines(), expected);
  for (const QString& line : expected) EXPECT_THAT(text().toStdString(), HasSubstr(line.toStdString()));
  EXPECT_THAT(text().toStdString(), HasSubstr("Number of spectra: 6"));
  EXPECT_FALSE(wizard_.button(QWizard::CustomButton1)->isVisible());
}

TEST_F(ProgressPageTest, TopHatAndNoneNameTheirWidthOrNothing) {
  addFixture("A");
  configure();
  showPage();
  auto& removal = model_->getBaselineRemoval();
  // The page is already showing when the model changes. getSettingsLines() reads the model on each
  // call, so the new type and width appear without a refresh.
  removal.setType(tavri::ms::importproject::BaselineRemovalType::TopHat);
  removal.getParameters()->set("filtersize", std::int32_t{150});
  EXPECT_EQ(page_->getSettingsLines()[5], "Baseline removal: Top Hat (Width: 150)");
  removal.setType(tavri::ms::importproject::BaselineRemovalType::None);
  EXPECT_EQ(page_->getSettingsLines()[5], "Baseline removal: None");
}

TEST_F(ProgressPageTest, ImportWritesAProjectTheOpenAssistantOpensWithTheReport) {
  addFixture("A");
  configure();
  showPage();
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(target());
  pressImport();

  // A new target leads to exactly one dialog, the one asking for the file, and to no message box.
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].title, "Import to...");
  EXPECT_TRUE(prompts.boxes().empty());
  EXPECT_EQ(page_->getTargetFileName(), target());
  EXPECT_EQ(page_->subTitle(), "Import finished");
  EXPECT_EQ(wizard_.currentId(), 4) << "the page stays, showing the report";
  EXPECT_TRUE(wizard_.button(QWizard::CustomButton1)->isVisible());
  // Once the import is done there is nothing to go back to or cancel, so only Finish and the
  // button for opening the data set remain.
  EXPECT_FALSE(wizard_.button(QWizard::BackButton)->isVisible());
  EXPECT_FALSE(wizard_.button(QWizard::CancelButton)->isVisible());
  EXPECT_EQ(wizard_.button(QWizard::FinishButton)->text(), "Finish");
  EXPECT_THAT(text().toStdString(), StartsWith("Import finished"));
  EXPECT_THAT(text().toStdString(), testing::Not(HasSubstr("Warnings:")));
  EXPECT_THAT(text().toStdString(), HasSubstr("Start time: 2026-05-04 12:00:00"));
  EXPECT_THAT(text().toStdString(), HasSubstr("Duration: 1 second"));
  EXPECT_EQ(compressedTag(target()), "true");

  // Opens the written project through the assistant; the empty box list afterwards shows that this
  // raised no question.
  auto storage = StorageOpenAndMigrationAssistant::open(target(), false, true);
  ASSERT_NE(storage, nullptr);
  EXPECT_TRUE(prompts.boxes().empty());
  const std::string comment = storage->getGlobalMetaInformation().getValue("Comment");
  // The report is stored with '\r' between its lines, and two in a row make the blank line after
  // the heading. The last check on the comment makes sure that no '\n' slips in.
  EXPECT_THAT(comment, StartsWith("Import Report\r\rImport settings:\rProject Type: Time-of-flight (TOF)\r"));
  EXPECT_THAT(comment, HasSubstr("\rBaseline removal: Convolution (Width: 20)\rCompression: Enabled\rSources:\rA\r"));
  EXPECT_THAT(comment, HasSubstr("\rImport timing:\rStart time: 2026-05-04 12:00:00\r"));
  EXPECT_THAT(comment, testing::EndsWith("\rDuration: 1 second"));
  EXPECT_EQ(comment.find('\n'), std::string::npos);
  storage.reset();

  pressImport();  // Finish after the import closes the wizard
  EXPECT_FALSE(wizard_.isVisible());
}

TEST_F(ProgressPageTest, ForcedUncompressedWritesUncompressedWhileTheSummaryKeepsTheAdvice) {
  addFixture("A");
  configure();
  showPage();
  // The box changes only how the file is written: its tag says false while the summary goes on
  // saying "Enabled".
  page_->findChild<QCheckBox*>("forceUncompressedCheckBox")->setChecked(true);
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(target());
  pressImport();
  ASSERT_TRUE(exists(target()));
  EXPECT_EQ(compressedTag(target()), "false");
  EXPECT_THAT(text().toStdString(), HasSubstr("Compression: Enabled"));
}

// `name` becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores, and it must be unique within the suite.
struct ProgressPageNameCase {
  const char* name;
  const char* sourceName;
  const char* proposed;
};

class ProgressPageSuggestion : public ProgressPageTest, public testing::WithParamInterface<ProgressPageNameCase> {};

TEST_P(ProgressPageSuggestion, TheFirstSourceNamesTheTarget) {
  addFixture("A", GetParam().sourceName);
  configure();
  showPage();
  tavri::test::ScriptedPrompts prompts;
  QString proposed;
  // An empty file name cancels the dialog, while `proposed` still receives the name it offered.
  prompts.answerFile(QString(), QString(), &proposed);  // cancelled
  pressImport();
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(proposed, GetParam().proposed);
  EXPECT_TRUE(prompts.boxes().empty());
  EXPECT_EQ(page_->subTitle(), "Check the settings and start the import");
  EXPECT_FALSE(wizard_.button(QWizard::CustomButton1)->isVisible());
  // The folder also holds the data set's own files, so only the project extension is looked for.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_NE(entry.path().extension(), ".tvl") << "nothing is written";
  }
}

// The ending is compared with case: "b.tvl" is kept, whereas "C.TVL" does not count as having it
// and becomes "C.TVL.tvl".
INSTANTIATE_TEST_SUITE_P(ProgressPage, ProgressPageSuggestion,
                         testing::Values(ProgressPageNameCase{"plain", "A", "A.tvl"},
                                         ProgressPageNameCase{"endsWithTvl", "b.tvl", "b.tvl"},
                                         ProgressPageNameCase{"upperCaseTvl", "C.TVL", "C.TVL.tvl"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressPageTest, CancellingRemovesTheTargetAndItsTemporaryFolder) {
  addFixture("A");
  configure();
  showPage();
  std::atomic<int> pressed{0};
  cancelAt("Baseline removal", pressed);
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(target());
  prompts.answer(QMessageBox::Yes);
  pressImport();

  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "Do you really want to cancel?");
  EXPECT_EQ(pressed, 2) << "the run was stopped after the project file was made";
  // Since the press found the file in place, its absence now means it was removed, not that it was
  // never made.
  EXPECT_FALSE(exists(target()));
  EXPECT_FALSE(exists(target() + ".tmp"));
  EXPECT_EQ(page_->subTitle(), "Check the settings and start the import");
  // The page is back on the first panel, ready for another start.
  EXPECT_EQ(page_->findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 0);
  EXPECT_FALSE(wizard_.button(QWizard::CustomButton1)->isVisible());
  EXPECT_TRUE(wizard_.button(QWizard::FinishButton)->isEnabled());
  ASSERT_EQ(model_->getSourceIds().size(), 1u) << "the sources are back for another try";
}

// The last status of the run comes after its last cancellation check: a cancel confirmed then
// finds the project written whole, and it is kept.
TEST_F(ProgressPageTest, ACancelConfirmedAfterTheLastCheckKeepsTheFinishedProject) {
  addFixture("A");
  configure();
  showPage();
  std::atomic<int> pressed{0};
  cancelAt("Adding Custom Sources Data", pressed);
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(target());
  prompts.answer(QMessageBox::Yes);
  pressImport();

  ASSERT_EQ(pressed, 2);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "Do you really want to cancel?");
  EXPECT_TRUE(exists(target()));
  // The answer was Yes, yet the page ends as after a normal import, because the run had nothing
  // left to stop.
  EXPECT_EQ(page_->subTitle(), "Import finished");
  EXPECT_TRUE(wizard_.button(QWizard::CustomButton1)->isVisible());
  auto storage = StorageOpenAndMigrationAssistant::open(target(), false, true);
  ASSERT_NE(storage, nullptr);
  // The report is in the project too, so the steps that follow the run were also carried out.
  EXPECT_THAT(storage->getGlobalMetaInformation().getValue("Comment"), StartsWith("Import Report"));
}

TEST_F(ProgressPageTest, TheSaveDialogStartsBesideTheFirstDataSetUntilAFolderIsRemembered) {
  // QSettings outlives a single test. The key is cleared here so that an earlier save cannot
  // decide the folder, and again at the end so that this test leaves nothing behind.
  QSettings().remove("LastSaveDir");
  // A folder of its own for the data, so that the dialog's start folder can be told apart from the
  // temporary folder around it.
  const std::filesystem::path data = dir_.path() / "data";
  std::filesystem::create_directory(data);
  model_->addSource(tavri::test::openFixtureImzml(data, "A"));
  configure();
  showPage();
  tavri::test::ScriptedPrompts prompts;
  QStringList folders;
  // Notes where the dialog starts, then cancels it with an empty name. It is queued anew for the
  // second press.
  const auto cancelNoting = [&folders](QFileDialog& dialog) {
    folders << dialog.directory().absolutePath();
    tavri::test::answerFileDialog(dialog, QString());
  };
  prompts.answerDialog<QFileDialog>(cancelNoting);
  pressImport();
  ASSERT_EQ(folders.size(), 1);
  EXPECT_EQ(folders[0].toStdString(), data.string());

  // As a save elsewhere leaves it.
  const std::filesystem::path saved = dir_.path() / "saved";
  std::filesystem::create_directory(saved);
  QSettings().setValue("LastSaveDir", QString::fromStdString(saved.string()));
  prompts.answerDialog<QFileDialog>(cancelNoting);
  pressImport();
  ASSERT_EQ(folders.size(), 2);
  EXPECT_EQ(folders[1].toStdString(), saved.string());
  QSettings().remove("LastSaveDir");
}

TEST_F(ProgressPageTest, LowFreeSpaceStopsTheRunRemovesThePartialProjectAndSaysHowMuch) {
  addFixture("A");
  configure();
  // Half a GiB is below the limit of 1.00 GB named in the message, and it is measured before the
  // run starts, so the run is sure to meet the shortage.
  showPage(ProgressPageGiB / 2);
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(target());
  prompts.answer(QMessageBox::Ok);
  pressImport();

  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  // 2 GiB before the run, 0.5 GiB at the lowest: 1.5 GiB used.
  EXPECT_EQ(prompts.boxes()[0].text,
            "Unfortunately, your available disk space is too low. Tavri Lab stops the import when less than 1.00 GB "
            "remains. Please retry with more disk space. \nTavri Lab have used already 1.50 GB of disk space during "
            "import.");
  EXPECT_FALSE(exists(target()));
  EXPECT_FALSE(exists(target() + ".tmp"));
  EXPECT_FALSE(wizard_.button(QWizard::CustomButton1)->isVisible());
}

TEST_F(ProgressPageTest, AnExistingUnusedTargetIsReplaced) {
  addFixture("A");
  configure();
  showPage();
  {
    // The enclosing block closes the stream, so the text is on disk before the import replaces the
    // file.
    std::ofstream junk(target().toStdString());
    junk << "not a project";
  }
  // A leftover temporary folder must neither block the import nor survive it.
  std::filesystem::create_directory(target().toStdString() + ".tmp");
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(target());
  prompts.answer(QMessageBox::Yes);  // the save dialog's own question
  pressImport();
  ASSERT_EQ(prompts.boxes().size(), 1u) << "only the save dialog's question";
  EXPECT_EQ(prompts.boxes()[0].text, "out.tvl already exists.\nDo you want to replace it?");
  // Reading the tag also proves that the junk text gave way to a real project file.
  EXPECT_EQ(compressedTag(target()), "true");
  EXPECT_FALSE(exists(target() + ".tmp"));
}

TEST_F(ProgressPageTest, AnOpenProjectOfThisProcessIsNotOverwritten) {
  addFixture("A");
  configure();
  ImporterModel other;
  other.addSource(tavri::test::openFixtureImzml(dir_.path(), "B"));
  tavri::NoCallback quiet;
  // The returned storage keeps the project open in this process. It must stay alive until the page
  // has tried to write to the same path.
  auto open = other.runImport(target(), quiet);
  ASSERT_NE(open, nullptr);
  const auto size = std::filesystem::file_size(target().toStdString());

  showPage();
  tavri::test::ScriptedPrompts prompts;
  // The answers are used in order: the file, Yes to replacing it, then Ok to the page's refusal.
  prompts.answerFile(target());
  prompts.answer(QMessageBox::Yes);  // the save dialog's own question
  prompts.answer(QMessageBox::Ok);
  pressImport();
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[1].title, "Warning");
  EXPECT_EQ(prompts.boxes()[1].text, "Cannot overwrite " + target() + ". Maybe it is in use.");
  EXPECT_EQ(std::filesystem::file_size(target().toStdString()), size);
  // An import run directly on the model leaves the comment empty, so a report here would mean that
  // the page had written to the file.
  EXPECT_EQ(open->getGlobalMetaInformation().getValue("Comment"), "") << "the open project is untouched";
  EXPECT_FALSE(wizard_.button(QWizard::CustomButton1)->isVisible());
}

TEST_F(ProgressPageTest, AFileLockedByAnotherHolderIsNotOverwritten) {
  addFixture("A");
  configure();
  // The name holds markup characters so that the warning can be checked for showing them
  // literally.
  const QString held = target("<b>held & kept.tvl");
  {
    std::ofstream file(held.toStdString());
    file << "held elsewhere";
  }
  // Another open of the file with its lock, as another process's project holds it.
  const int fd = ::open(held.toStdString().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Zero means that the lock was obtained. Without it the refusal below would prove nothing.
  ASSERT_EQ(tavri::platform::lockWholeFile(fd), 0);

  showPage();
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(held);
  prompts.answer(QMessageBox::Yes);  // the save dialog's own question
  prompts.answer(QMessageBox::Ok);
  pressImport();
  // Released only after the attempt, because the lock has to be held throughout the page's check.
  tavri::platform::unlockWholeFile(fd);
  ::close(fd);
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[1].text, "Cannot overwrite " + held + ". Maybe it is in use.");
  EXPECT_EQ(prompts.boxes()[1].textFormat, Qt::PlainText) << "the name is not read as markup";
  // "held elsewhere" is 14 bytes long, so the content was neither cut off nor replaced.
  EXPECT_EQ(std::filesystem::file_size(held.toStdString()), 14u);
}

TEST_F(ProgressPageTest, AFailedRunShowsTheReasonKeepsNoFileAndEscapesNames) {
  addFixture("A", "<i>A</i>");
  configure();
  showPage();
  EXPECT_THAT(text().toStdString(), HasSubstr("<i>A</i>:")) << "the name is shown as written, not as markup";
  // The source was opened while its file existed and the summary is already built, so it is the
  // run that fails.
  std::filesystem::remove(dir_.file("A.imzML"));
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(target());
  prompts.answer(QMessageBox::Ok);
  pressImport();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error occured");
  EXPECT_FALSE(exists(target()));
  EXPECT_EQ(page_->subTitle(), "Check the settings and start the import");
  EXPECT_EQ(page_->findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 0);
  // The failure also leaves an entry in the model's warnings.
  EXPECT_FALSE(model_->warnings.isEmpty());
}

// Whether the low-space message follows a stopped run: a shortage the watch measured always
// says so; a folder the watch could not measure (gone, unreachable) says so only when the run
// has no error of its own to tell why it failed.
struct ProgressPageVerdictCase {
  const char* name;
  bool measurable;  // false: every query of the folder fails
  bool runFails;    // the data set's file is gone before the run
  // Its length is also the number of Ok answers that the test queues.
  std::vector<const char*> titles;  // of the boxes, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failure messages then show the case's name instead of raw bytes.
void PrintTo(const ProgressPageVerdictCase& c, std::ostream* out) { *out << c.name; }

class ProgressPageVerdict : public ProgressPageTest, public testing::WithParamInterface<ProgressPageVerdictCase> {};

TEST_P(ProgressPageVerdict, TheLowSpaceMessageNeedsAMeasuredShortageOrNoOtherReason) {
  const ProgressPageVerdictCase& c = GetParam();
  addFixture("A");
  configure();
  showPage(ProgressPageGiB / 2);
  if (!c.measurable) {
    page_->setDiskSpaceWatchFactory([](const std::string& path, std::uint64_t minimum) {
      // Every query throws, so this watch never gets a measurement and ends up cancelled. Waiting
      // for that before handing it over means that the run meets a cancelled watch whichever
      // thread is faster.
      auto watch = std::make_unique<tavri::CheckDiskSpaceCallback>(
          path, minimum,
          [](const std::string& folder) -> std::uint64_t {
            throw std::system_error(ENOENT, std::generic_category(), "statvfs " + folder);
          },
          std::chrono::hours(1));
      while (!watch->isCancelled()) std::this_thread::yield();
      return watch;
    });
  }
  if (c.runFails) std::filesystem::remove(dir_.file("A.imzML"));
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(target());
  for (std::size_t i = 0; i < c.titles.size(); ++i) prompts.answer(QMessageBox::Ok);
  pressImport();

  const auto boxes = prompts.boxes();
  // The sizes must agree before the loop, which indexes both lists with the same counter.
  ASSERT_EQ(boxes.size(), c.titles.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].title.toStdString(), c.titles[i]);
    if (boxes[i].title == "Error") {
      EXPECT_THAT(boxes[i].text.toStdString(), StartsWith("Unfortunately, your available disk space is too low."));
    }
  }
  EXPECT_FALSE(exists(target()));
  EXPECT_TRUE(wizard_.button(QWizard::FinishButton)->isEnabled());
}

// The third case expects both boxes: the data set is gone and 0.5 GiB was measured, so the run's
// own error comes first and the low-space message second. In the first case nothing was measured,
// and the run's error stands alone.
INSTANTIATE_TEST_SUITE_P(
    ProgressPage, ProgressPageVerdict,
    testing::Values(ProgressPageVerdictCase{"UnmeasurableWithTheRunsOwnError", false, true, {"Error occured"}},
                    ProgressPageVerdictCase{"UnmeasurableWithoutAnError", false, false, {"Error"}},
                    ProgressPageVerdictCase{"ShortWithTheRunsOwnError", true, true, {"Error occured", "Error"}},
                    ProgressPageVerdictCase{"ShortWithoutAnError", true, false, {"Error"}}),
    [](const auto& info) { return std::string(info.param.name); });

class ProgressPageExample : public ProgressPageTest, public testing::WithParamInterface<const char*> {};

TEST_P(ProgressPageExample, TheStandardsExamplePairImports) {
  const std::string stem = GetParam();
  const std::string path = std::string(TAVRI_TEST_DATA_DIR) + "/imzml/" + stem + ".imzML";
  tavri::NoCallback quiet;
  model_->addSource(tavri::ms::importproject::createSource(
      tavri::ms::importproject::test::imzmlSourceDescription(stem, path, 100.0), dir_.path(), quiet));
  configure();
  showPage();
  // Both example pairs have 9 spectra, so one expectation serves both parameters.
  EXPECT_THAT(text().toStdString(), HasSubstr("Number of spectra: 9"));
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(target());
  pressImport();
  EXPECT_TRUE(prompts.boxes().empty());
  EXPECT_EQ(page_->subTitle(), "Import finished");
  auto storage = StorageOpenAndMigrationAssistant::open(target(), false, true);
  ASSERT_NE(storage, nullptr);
  // The source was created under the stem as its name, and that is how the report lists it.
  EXPECT_THAT(storage->getGlobalMetaInformation().getValue("Comment"), HasSubstr("\rSources:\r" + stem + "\r"));
}

INSTANTIATE_TEST_SUITE_P(ProgressPage, ProgressPageExample, testing::Values("Example_Continuous", "Example_Processed"));

TEST(ProgressPageHtml, SectionsAndDataSetsFollowTheirLayoutWithEscapedLines) {
  // An empty list gives an empty string, so no heading appears without content.
  EXPECT_EQ(ProgressPage::sectionToHtml({}, Qt::red), "");
  // The first entry becomes the heading and takes the colour; the others become body lines, each
  // escaped and closed with a line break, and stay black.
  EXPECT_EQ(ProgressPage::sectionToHtml({"Warnings:", "a < b", "c"}, Qt::red),
            "<span style=\"font-size:12pt; font-weight:600; color:#ff0000;\">Warnings:</span>"
            "<p style=\"font-size:10pt; color:#000000; padding-left:3em;\">a &lt; b<br>c<br></p>");
  EXPECT_EQ(ProgressPage::dataSetsToHtml({}), "");
  // Of the two data sets the second is empty and adds nothing. In the first, "x&y" turns into a
  // bold title with a colon, and the remaining lines follow as plain text.
  EXPECT_EQ(ProgressPage::dataSetsToHtml({{"x&y", "Type: t"}, {}}),
            "<span style=\"font-size:12pt; font-weight:600; color:#000000;\">Data sets:</span>"
            "<p style=\"font-size:10pt; color:#000000; padding-left:3em;\">"
            "<p style=\"font-size:10pt; padding-left:3em;\">"
            "<span style=\"font-size:10pt; font-weight:600; color:#000000;\">x&amp;y:<br></span>Type: t<br></p></p>");
}

}  // namespace
