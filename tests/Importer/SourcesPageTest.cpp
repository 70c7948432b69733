/*
 * Checks what the sources page does with files it is given: which question it asks, which reader
 * opens them, and what the user is told when one is refused. Tests write sequences, imzML files or
 * a project into a temporary folder and pass the paths to addSource, or call createSource to skip
 * the preference dialog. SourcesPageTestDialogs stands in for the user: it answers registered
 * dialogs and boxes by name and counts them, and leaves the rest to the queue of ScriptedPrompts.
 * An answer for that queue must be given before the call that needs it. The last test runs once
 * per refusal case.
 */
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QMessageBox>
#include <QToolButton>
#include <QTreeView>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Importer/ImporterModel.h"
#include "Importer/ProjectTreeModel.h"
#include "Importer/SequenceItem.h"
#include "Importer/SequenceView.h"
#include "Importer/SourcesPage.h"
#include "tavri/ms/importer/dornet/OxraSource.h"
#include "tavri/ms/importer/Importer.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tavri/ms/importer/dornet/SQLiteSource.h"
#include "tests/tavri/ms/importer/dornet/OxraDoubleEnvironment.h"
#include "tests/tavri/ms/importer/dornet/PeakListFixture.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::ms::importer::Source;
using tavri::ms::importer::SourceId;
namespace fs = std::filesystem;

/// The scripted prompts, but the wizard's own dialogs of the names it is told are answered
/// whenever they come, as a user would, and counted; the boxes are answered in turn.
class SourcesPageTestDialogs : public tavri::test::ScriptedPrompts {
public:
  // A later call for the same name replaces the handler, which is how tests override the defaults
  // set in the SourcesPageTest constructor.
  void on(const QString& name, std::function<void(QDialog&)> handler) { handlers_[name] = std::move(handler); }
  // Dialogs count under their object name and boxes under their title, in one map. A name that has
  // not come up gives 0.
  int seen(const QString& name) const { return seen_.count(name) ? seen_.at(name) : 0; }

  /// Boxes of this title are answered with the button whenever they come, and counted.
  void onBox(const QString& title, QMessageBox::StandardButton button) { boxHandlers_[title] = button; }

  // A box with a registered title returns before the base class is reached, so it uses up no
  // queued answer.
  QMessageBox::StandardButton ask(QWidget* parent, const Box& box) override {
    const auto handler = boxHandlers_.find(box.title);
    if (handler == boxHandlers_.end()) return ScriptedPrompts::ask(parent, box);
    ++seen_[box.title];
    return handler->second;
  }

  // Looks the dialog up by its object name; one without a handler needs an answer from the queue.
  int exec(QDialog& dialog) override {
    const auto handler = handlers_.find(dialog.objectName());
    if (handler == handlers_.end()) return ScriptedPrompts::exec(dialog);
    ++seen_[dialog.objectName()];
    return run(dialog, handler->second);
  }

private:
  std::map<QString, std::function<void(QDialog&)>> handlers_;
  std::map<QString, QMessageBox::StandardButton> boxHandlers_;
  std::map<QString, int> seen_;
};

class SourcesPageTest : public testing::Test {
protected:
  SourcesPageTest() {
    model->setProjectType(0);
    // Accepted as it opens, which means the first entry of the preference list.
    dialogs.on("SourcePreferenceDialog", [](QDialog& d) { d.accept(); });
    // Cancelled by default, so an imzML file that needs this dialog is not added unless the test
    // sets another handler.
    dialogs.on("ImzmlConfigDialog", [](QDialog& d) { d.reject(); });
    // The sequence fixtures' pictures are no image the reader knows.
    dialogs.onBox("Error opening image file", QMessageBox::Ok);
  }
  // The page goes before the members it works with; left to itself, dialogs, declared after it,
  // would be destroyed first.
  ~SourcesPageTest() override { page.reset(); }

  /// A sequence in a folder of its own whose one area holds one raw spectrum.
  std::string sequence(const std::string& folder, const std::string& name,
                       std::vector<std::pair<double, double>> points = {{100.0, 1.0}, {200.0, 2.0}}) const {
    const std::string path = dir.path().string() + "/" + folder;
    fs::create_directories(path);
    tavri::ms::importer::dornet::test::SequenceFixture fixture(path, name);
    fixture.area(R"(Name="area" SpectrumColor="a" Type="0")", "50,50", {"0,0", "1000,-1000"});
    fixture.spectrum("R0X2Y1", std::move(points));
    return fixture.write();
  }

  /// Fixture A of the imzML writer, 6 spectra of pixel size 20, in a folder of its own.
  tavri::test::ImzMlFixture imzml(const std::string& folder, const std::string& stem = "A") const {
    // The fixture is returned unwritten, so a test can still change its spectra or settings; there
    // is no file until write() is called.
    const std::string path = dir.path().string() + "/" + folder;
    fs::create_directories(path);
    return tavri::test::ImzMlFixture(path, stem);
  }

  int rows() const { return page->getTreeModel().rowCount(); }
  QString rowName(int row) const { return page->getTreeModel().index(row, 0).data().toString(); }
  Source* rowSource(int row) const { return ProjectTreeModel::nodeOf(page->getTreeModel().index(row, 0))->source; }
  QTreeView* tree() const { return page->findChild<QTreeView*>("treeView"); }
  QToolButton* button(const char* name) const { return page->findChild<QToolButton*>(name); }

  tavri::test::TempDir dir;
  // Built from the folder's path, so it has to come after dir. It also stands before page and so
  // outlives it.
  tavri::ms::importer::dornet::test::OxraDoubleEnvironment raw{dir.path().string()};
  std::shared_ptr<ImporterModel> model = std::make_shared<ImporterModel>();
  std::unique_ptr<SourcesPage> page = std::make_unique<SourcesPage>(model, nullptr);
  SourcesPageTestDialogs dialogs;
};

TEST(SourcesPageQsxTest, OnlyTheExactSuffixCounts) {
  // One matching name in the list is enough, and the comparison respects case.
  EXPECT_TRUE(containsQsxFile({"a.imzml", "/x/b.qsx"}));
  EXPECT_FALSE(containsQsxFile({"A.QSX", "c.tvl"}));
  EXPECT_FALSE(containsQsxFile({}));
}

TEST_F(SourcesPageTest, PreferenceIsAskedOncePerFilledPage) {
  const std::string a = sequence("a", "a");
  const std::string b = sequence("b", "b");
  QSignalSpy complete(page.get(), &QWizardPage::completeChanged);
  // Two sequences in one call bring one question and one completeChanged, not one for each file.
  page->addSource(QStringList{QString::fromStdString(a), QString::fromStdString(b)});
  EXPECT_EQ(dialogs.seen("SourcePreferenceDialog"), 1);
  EXPECT_EQ(page->getSourcePreference(), 0);  // the first TOF option: reduced spectra, then raw
  ASSERT_EQ(rows(), 2);
  EXPECT_TRUE(page->isComplete());
  EXPECT_EQ(complete.count(), 1);
  // No reduced spectra beside the sequences: the raw reader opened them as the fallback.
  EXPECT_TRUE(page->getTreeModel().index(0, 0).data(Qt::ToolTipRole).toString().startsWith("Fallback reason: "));

  // The page already holds rows, so the earlier choice is used without asking.
  page->addSource(QStringList{QString::fromStdString(sequence("c", "c"))});
  EXPECT_EQ(dialogs.seen("SourcePreferenceDialog"), 1);
  EXPECT_EQ(rows(), 3);

  // The rows below move up after each deletion, so row 0 is deleted three times.
  for (int i = 0; i < 3; ++i) {
    tree()->setCurrentIndex(page->getTreeModel().index(0, 0));
    button("deleteItemButton")->click();
  }
  EXPECT_EQ(rows(), 0);
  EXPECT_FALSE(page->isComplete());
  page->addSource(QStringList{QString::fromStdString(a)});
  // Emptying the page drops the choice, and the next sequence brings the question again.
  EXPECT_EQ(dialogs.seen("SourcePreferenceDialog"), 2);
}

// containsQsxFile does not match the upper-case suffix, so no question is asked and the preference
// stays at its stored 7. The file is opened all the same, so opening is less strict about case
// than asking.
TEST_F(SourcesPageTest, UpperCaseSuffixOpensWithTheStoredPreference) {
  const fs::path lower = sequence("u", "u");
  const fs::path upper = lower.parent_path() / "U.QSX";
  fs::rename(lower, upper);
  // The companion file is renamed too, so that the two still share a stem.
  fs::rename(lower.parent_path() / "u.oxra", lower.parent_path() / "U.oxra");
  page->addSource(QStringList{QString::fromStdString(upper.string())});
  EXPECT_EQ(dialogs.seen("SourcePreferenceDialog"), 0);
  EXPECT_EQ(page->getSourcePreference(), 7);
  EXPECT_EQ(rows(), 1);
}

TEST_F(SourcesPageTest, CancelledPreferenceAddsNothing) {
  dialogs.on("SourcePreferenceDialog", [](QDialog& d) { d.reject(); });
  page->addSource(QStringList{QString::fromStdString(sequence("a", "a"))});
  EXPECT_EQ(rows(), 0);
  // Cancelling leaves the stored preference untouched, so a later call starts from the same state.
  EXPECT_EQ(page->getSourcePreference(), 7);
}

TEST_F(SourcesPageTest, FtIcrProjectOffersPeakListsFirst) {
  model->setProjectType(1);
  QStringList offered;
  // The entries are copied while the dialog is open, as the combo box belongs to it.
  dialogs.on("SourcePreferenceDialog", [&offered](QDialog& d) {
    auto* combo = d.findChild<QComboBox*>("comboBox");
    for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    combo->setCurrentIndex(1);
    d.accept();
  });
  // The fixture's sequence holds TOF data: refused after the choice.
  dialogs.answer(QMessageBox::Ok);
  page->addSource(QStringList{QString::fromStdString(sequence("a", "a"))});
  EXPECT_EQ(offered, QStringList({"Use peak list data (SQLite, recommended)", "Use raw data"}));
  // The stored number is not the position in the list: the second entry gives 5 here, while the
  // first TOF entry gives 0. It is kept even though the file was refused.
  EXPECT_EQ(page->getSourcePreference(), 5);
}

TEST_F(SourcesPageTest, UnsupportedFileIsRefusedAndTheNextStillAdded) {
  // No such file is written, so the extension alone decides.
  const QString text = QString::fromStdString(dir.path().string() + "/x.txt");
  auto fixture = imzml("i");
  const QString good = QString::fromStdString(fixture.write());
  dialogs.answer(QMessageBox::Ok);
  // The bad file comes first on purpose: its refusal must not end the loop over the list.
  page->addSource(QStringList{text, good});
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].title, "Error occured");
  EXPECT_EQ(dialogs.boxes()[0].text, "Unsupported File Extension: " + text);
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(rowName(0), "A");
  EXPECT_EQ(page->getTreeModel().index(0, 2).data().toInt(), 6);
}

TEST_F(SourcesPageTest, MissingBinaryFileIsNamed) {
  auto fixture = imzml("i", "a");
  fixture.write();
  // write() makes both files; taking the binary one away leaves an imzML that can be read but not
  // used.
  fs::remove(fixture.ibdPath());
  const QString name = QString::fromStdString(fixture.imzmlPath());
  dialogs.answer(QMessageBox::Ok);
  page->addSource(QStringList{name});
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].text, "Invalid ibd: " + QString::fromStdString(dir.path().string() + "/i/a.ibd") + " does not exist");
  EXPECT_EQ(rows(), 0);

  dialogs.answer(QMessageBox::Ok);
  // When the imzML itself is absent, the text is shorter and names no path.
  page->addSource(QStringList{QString::fromStdString(dir.path().string() + "/i/missing.imzML")});
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  EXPECT_EQ(dialogs.boxes()[1].text, "Invalid imzml");
}

TEST_F(SourcesPageTest, ImzmlWithoutPixelSizeAsksForIt) {
  auto fixture = imzml("i");
  // Only the pixel counts are given, 3 by 2, with no pixel size, which is what makes the page ask.
  fixture.withScanSettingsParams(
      R"(<cvParam cvRef="IMS" accession="IMS:1000042" name="max count of pixels x" value="3"/>)"
      R"(<cvParam cvRef="IMS" accession="IMS:1000043" name="max count of pixels y" value="2"/>)");
  const QString name = QString::fromStdString(fixture.write());
  page->addSource(QStringList{name});
  EXPECT_EQ(dialogs.seen("ImzmlConfigDialog"), 1);
  // The default handler cancelled the dialog, so nothing was added and no box was needed.
  EXPECT_EQ(rows(), 0);

  dialogs.on("ImzmlConfigDialog", [](QDialog& d) {
    // Only the width is entered, yet the raster below has 12.5 on both axes.
    d.findChild<QDoubleSpinBox*>("pixelWidthSpinBox")->setValue(12.5);
    d.accept();
  });
  page->addSource(QStringList{name});
  EXPECT_EQ(dialogs.seen("ImzmlConfigDialog"), 2);
  ASSERT_EQ(rows(), 1);
  // The raster follows the entered size: 12.5 µm per spot in x and y.
  const auto raster = rowSource(0)->getRasterTransform(0);
  EXPECT_DOUBLE_EQ(raster(0, 0), 12.5);
  EXPECT_DOUBLE_EQ(raster(1, 1), 12.5);
}

TEST_F(SourcesPageTest, CompleteImzmlIsAddedWithoutQuestions) {
  auto fixture = imzml("i");
  page->addSource(QStringList{QString::fromStdString(fixture.write())});
  EXPECT_EQ(dialogs.seen("ImzmlConfigDialog"), 0);
  EXPECT_TRUE(dialogs.boxes().empty());
  ASSERT_EQ(rows(), 1);
  // Line spectra from imzML set the kind to 1; the peak list further down gives 0. The kind
  // decides what may be added later.
  EXPECT_EQ(model->spectraKind, 1);
  EXPECT_NE(page->getSequenceView().getItem(rowSource(0)), nullptr);
}

TEST_F(SourcesPageTest, SquareAxisIsRefusedInTofExceptFromImzml) {
  // Equal steps of 1 / (m/z): the square axis of 5 points from 100 to 150.
  const std::vector<std::pair<double, double>> square = {
      {100.0, 1.0}, {109.090909, 1.0}, {120.0, 1.0}, {133.333333, 1.0}, {150.0, 1.0}};
  const std::string path = sequence("s", "s", square);
  dialogs.answer(QMessageBox::Ok);
  // Calling createSource directly passes the preference in, so no dialog comes up. 5 is the value
  // that "Use raw data" gives in an FT-ICR project.
  EXPECT_FALSE(page->createSource(QString::fromStdString(path), 5).has_value());
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].title, "Error");
  EXPECT_EQ(dialogs.boxes()[0].text,
            "Incompatible data detected. You are trying to add FT-ICR data to a TOF project or vice versa. Detected "
            "type: Quadratic growing bin width (FT-ICR)");
  EXPECT_EQ(rows(), 0);

  auto fixture = imzml("i");
  // The same axis in an imzML file is accepted in the same TOF project; the box count staying at 1
  // shows that no second refusal came.
  for (auto& spectrum : fixture.spectra()) {
    spectrum.mz = {100.0, 109.090909, 120.0, 133.333333, 150.0};
  }
  EXPECT_TRUE(page->createSource(QString::fromStdString(fixture.write()), 5).has_value());
  EXPECT_EQ(dialogs.boxes().size(), 1u);
}

TEST_F(SourcesPageTest, WarningBoxListsFiveAndCountsAll) {
  // Each box uses up one queued answer, so the second call needs its own.
  dialogs.answer(QMessageBox::Ok);
  page->showWarningBox("run.qsx", {"w1", "w2", "w3", "w4", "w5", "w6", "w7"});
  dialogs.answer(QMessageBox::Ok);
  page->showWarningBox("one.qsx", {"only"});
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  EXPECT_EQ(dialogs.boxes()[0].title, "Warning");
  // The count covers all seven, the list stops after five and the dots stand for the other two.
  // With a single warning the noun is singular and there are no dots.
  EXPECT_EQ(dialogs.boxes()[0].text, "7 Warnings occured reading run.qsx: \r\n w1\r\nw2\r\nw3\r\nw4\r\nw5\r\n...");
  EXPECT_EQ(dialogs.boxes()[1].text, "1 Warning occured reading one.qsx: \r\n only");
}

TEST_F(SourcesPageTest, RecursiveSearchStopsAtFoldersWithSequences) {
  // Sequences lying directly in the start folder are not added; the search takes those in the
  // folders below it.
  sequence("top", "ignored");
  sequence("top/d1", "a");
  // d1 holds a sequence itself, so the search does not go down into sub. d2 holds none, so it goes
  // on to e and finds b.
  sequence("top/d1/sub", "c");
  sequence("top/d2/e", "b");
  fs::copy_file(sequence("x", "topfile"), dir.path() / "top" / "topfile.qsx");
  page->addSequencesBelow(QString::fromStdString((dir.path() / "top").string()));
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(dialogs.seen("SourcePreferenceDialog"), 0);
  std::vector<std::string> files{rowSource(0)->getFileName(), rowSource(1)->getFileName()};
  // Sorted because the order in which folders are visited is not part of the check.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(fs::path(files[0]).filename(), "a.qsx");
  EXPECT_EQ(fs::path(files[1]).filename(), "b.qsx");
  EXPECT_EQ(fs::path(files[0]).parent_path(), dir.path() / "top" / "d1");
}

TEST_F(SourcesPageTest, ProjectFilesOpenAsDataSets) {
  const std::string project = dir.path().string() + "/p.tvl";
  // reset() lets go of the built project before the page opens the same file.
  tavri::test::buildProject(project, {100.0, 200.0, 300.0}, {{1, 2, 3}, {0, 5, 0}, {4, 0, 4}}).reset();
  page->addSource(QStringList{QString::fromStdString(project)});
  // Any box that came up is reported with its text, so a failed open shows its reason.
  for (const auto& box : dialogs.boxes()) ADD_FAILURE() << box.text.toStdString();
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(rowName(0), "p");
  EXPECT_EQ(page->getTreeModel().index(0, 1).data().toString(), "Tavri .tvl file");

  const QString missing = QString::fromStdString(dir.path().string() + "/missing.tvl");
  dialogs.answer(QMessageBox::Ok);
  page->addSource(QStringList{missing});
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].title, "Error occured");
  // Only the start is compared; the reason after the colon is left open.
  EXPECT_TRUE(dialogs.boxes()[0].text.startsWith("Cannot open .tvl file " + missing + ": ")) << dialogs.boxes()[0].text.toStdString();
  EXPECT_EQ(rows(), 1);
}

TEST_F(SourcesPageTest, RawSequencesSwitchToProcessedSpectraInTheirProperties) {
  page->addSource(QStringList{QString::fromStdString(sequence("a", "a"))});
  ASSERT_EQ(rows(), 1);
  // With no reduced spectra beside it, the sequence falls back to the raw reader, so the row's
  // source must be an OxraSource.
  auto* raw = dynamic_cast<tavri::ms::importer::dornet::OxraSource*>(rowSource(0));
  ASSERT_NE(raw, nullptr);
  EXPECT_FALSE(raw->getUseProcessed());
  bool shown = false;
  dialogs.on("SourcePropertiesDialog", [&shown](QDialog& dialog) {
    auto* processed = dialog.findChild<QCheckBox*>("OxraSourceUsedProcessedPropertyCheckBox");
    // isHidden tells whether the box itself was hidden; isVisible would also depend on the dialog
    // being on the screen.
    shown = !processed->isHidden();
    processed->setChecked(true);
    dialog.accept();
  });
  page->on_treeView_doubleClicked(page->getTreeModel().index(0, 0));
  EXPECT_TRUE(shown);
  // The dialog changes the source in place, so the pointer taken before it still leads to the
  // row's source.
  EXPECT_TRUE(raw->getUseProcessed());
  std::string recorded;
  for (const auto& entry : raw->getMetaInformation().getValues()) {
    // The entry is found by the end of its key, whatever stands before it.
    if (QString::fromStdString(entry.first).endsWith("Peakora processing")) recorded = entry.second;
  }
  EXPECT_EQ(recorded, "on");
}

TEST_F(SourcesPageTest, PeakListsAndLineSpectraDoNotMix) {
  model->setProjectType(1);  // peak lists come on the FT-ICR axis; imzML passes any axis
  const std::string peaks = sequence("p", "p");
  // The database goes where SQLiteSource looks for it, derived from the sequence's path, and has
  // to exist before createSource runs.
  tavri::ms::importer::dornet::test::PeakListFixture().rows(2).write(
      tavri::ms::importer::dornet::SQLiteSource::databasePath(peaks));
  auto fixture = imzml("i");
  const QString lines = QString::fromStdString(fixture.write());

  ASSERT_TRUE(page->createSource(QString::fromStdString(peaks), 6).has_value());
  // The first source fixes the kind for the page, and the line spectra below are measured against
  // it.
  EXPECT_EQ(model->spectraKind, 0);
  dialogs.answer(QMessageBox::Ok);
  EXPECT_FALSE(page->createSource(lines, 6).has_value());
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].title, "Error");
  EXPECT_EQ(dialogs.boxes()[0].text,
            "Incompatible data detected. You are trying to combine peak list data with line spectra");
  // The refused source leaves no trace, and the one added before it stays.
  EXPECT_EQ(page->getImporter().getSources().size(), 1u);
}

// What this build cannot read is said in the box the user gets, not only in the log.
struct SourcesPageRefusalCase {
  // Also used as the test's name and in the picture's file name, so it must be unique and made of
  // letters and digits.
  const char* name;
  int projectType;
  int comboIndex;  // the choice in the preference dialog
  // Run after the sequence is written and before the page opens it, so it can spoil either the
  // reader or the files beside the sequence.
  std::function<void(tavri::ms::importer::dornet::test::OxraDoubleEnvironment&, const std::string& sequence)> arrange;
  std::string reasonStart;
};

// GoogleTest finds this by its argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const SourcesPageRefusalCase& c, std::ostream* out) { *out << c.name; }

// Takes over the page, the folder and the default dialogs of SourcesPageTest and adds the case as
// a parameter.
class SourcesPageRefusal : public SourcesPageTest, public testing::WithParamInterface<SourcesPageRefusalCase> {};

TEST_P(SourcesPageRefusal, TheErrorBoxSaysWhy) {
  const auto& c = GetParam();
  model->setProjectType(c.projectType);
  // Replaces the default handler, which would accept the first entry whatever the case asks for.
  dialogs.on("SourcePreferenceDialog", [&c](QDialog& d) {
    d.findChild<QComboBox*>("comboBox")->setCurrentIndex(c.comboIndex);
    d.accept();
  });
  const std::string path = sequence("s", "s");
  c.arrange(raw, path);
  // The box as the user sees it: up, with the reason in its text.
  std::string shownText;
  bool shown = false;
  // The callback runs while the box is up; visibility, text and picture have to be taken then,
  // because the box is gone once addSource returns.
  dialogs.answerShown(QMessageBox::Ok, [&](QMessageBox& box) {
    shown = box.isVisible() && box.width() > 0 && box.height() > 0;
    shownText = box.text().toStdString();
    QDir().mkpath(TAVRI_IMPORTER_SCREENSHOT_DIR);
    box.grab().save(QString(TAVRI_IMPORTER_SCREENSHOT_DIR "/SourcesPage-") + c.name + ".png");
  });
  page->addSource(QStringList{QString::fromStdString(path)});
  EXPECT_EQ(rows(), 0);
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, tavri::test::ScriptedPrompts::Kind::Critical);
  EXPECT_EQ(dialogs.boxes()[0].title, "Error occured");
  EXPECT_TRUE(shown);
  EXPECT_THAT(shownText, testing::HasSubstr("Cannot open file " + path + "\r\n"));
  // The reason follows a blank line after the general text, so the user sees both which file
  // failed and why.
  EXPECT_THAT(shownText, testing::HasSubstr("\r\n\r\n" + c.reasonStart));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SourcesPageRefusal,
    testing::Values(
        // TOF, "Import raw, fallback to reduced spectra (.dat)": neither is there to read.
        SourcesPageRefusalCase{"RawWithoutTheReaderLibrary", 0, 1,
                               [](tavri::ms::importer::dornet::test::OxraDoubleEnvironment& raw, const std::string&) {
                                 // The path leads nowhere, so loading the reader fails, and the
                                 // sequence has no reduced spectra to fall back to.
                                 raw.library("/nonexistent/libreader.so");
                               },
                               "Raw spectra cannot be read in this build: the acquisition software's reader "
                               "library (libspectrumreaderoxra.so) exists only for another operating system."},
        // FT-ICR, "Use peak list data": a database whose row checks are not ours.
        SourcesPageRefusalCase{"PeakListOfTheAcquisitionSoftware", 1, 0,
                               [](tavri::ms::importer::dornet::test::OxraDoubleEnvironment&, const std::string& sequence) {
                                 const auto database = tavri::ms::importer::dornet::SQLiteSource::databasePath(sequence);
                                 // The database is first written whole and then changed in one
                                 // byte, so the refusal comes from the check of its rows and not
                                 // from an absent file.
                                 tavri::ms::importer::dornet::test::PeakListFixture().rows(1).write(database);
                                 tavri::ms::importer::dornet::test::changeOneByte(database, "BH", 1);
                               },
                               "The peak list was refused: this build cannot verify the row checks"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
