/*
 * Tests the editor for tags and filters by driving its widgets and comparing the rows it shows
 * with the dictionary behind it. Test and editor share one dictionary, so the effect of a click,
 * an import or a rename can be read back directly. Message boxes and the filter dialog open inside
 * the call that triggers them, so their answers have to be queued beforehand. The expected ids
 * follow from the fixture's start, where one tag has id 4 and the next id is 5.
 */
#include "Tagging/DictionaryEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Tagging/FilterEditor.h"
#include "tavri/utils/tagging/Dictionary.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::utils::tagging::ANY_RULE;
using tavri::utils::tagging::Dictionary;
using tavri::utils::tagging::DOES_NOT_MATCH;
using tavri::utils::tagging::MATCHES;
using tavri::utils::tagging::RuleFilter;

// The archive of tags A (0) and B (1) and filter F (2) with one rule MATCHES on B, next id 3;
// written out by hand from the layout, so that the reader is checked against the format.
const char* const kDictionaryEditorFile =
    "22 serialization::archive 14 0 0 0 0 2 0 0 0 0 0 1 A 0 1 B 1 0 0 1 0 0 0 1 F 2 0 0 1 0 0 0 0 1 0 3\n";

// Answers the next filter editor that runs modally.
QStringList dictionaryEditorTexts(const QListWidget& list) {
  // The texts come in row order, so a comparison checks the order of the entries as well as their
  // names.
  QStringList texts;
  for (int row = 0; row < list.count(); ++row) texts << list.item(row)->text();
  return texts;
}

// A dictionary whose next id is 5, with tag T (id 4) left.
std::shared_ptr<Dictionary> dictionaryEditorNextId5() {
  // The four removed tags use up ids 0 to 3, and ids are not handed out again, so T gets 4. Ids 0
  // to 2 of the archive above then differ from the ones given on import, and a rule that kept its
  // old id would be noticed.
  auto dictionary = std::make_shared<Dictionary>();
  for (int k = 0; k < 4; ++k) dictionary->removeFilter(dictionary->addTag("gone"));
  dictionary->addTag("T");
  return dictionary;
}

// Members are built in this order and destroyed in reverse, so the editor goes before the
// dictionary and the folder. The constructor body runs last, when both editor and dictionary
// exist.
struct DictionaryEditorFixture : testing::Test {
  tavri::test::TempDir dir;
  std::shared_ptr<Dictionary> dictionary = dictionaryEditorNextId5();
  DictionaryEditor editor{nullptr};

  DictionaryEditorFixture() { editor.setDictionary(dictionary); }
  // The lists are looked up by object name, so the editor's widgets have to keep these names for
  // the tests to work.
  QListWidget& tags() { return *editor.findChild<QListWidget*>("tagListWidget"); }
  QListWidget& filters() { return *editor.findChild<QListWidget*>("filterListWidget"); }
  std::string write(const std::string& name, const std::string& text) const {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before its path is returned.
    std::ofstream(dir.file(name), std::ios::binary) << text;
    return dir.file(name);
  }
  // Clicks icon i (from the left) of the strip at the right end of a row.
  void clickIcon(QListWidget& list, int row, int icons, int i) {
    // A failing ASSERT_TRUE leaves only this helper, not the calling test, and it compiles only in
    // a function that returns void.
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    list.viewport()->grab();  // the strip's place is known after a paint
    const QRect rect = list.visualItemRect(list.item(row));
    // Each icon is 20 pixels wide and the strip ends at the right edge; the 10 aims at an icon's
    // middle. In a viewport 200 wide with two icons, icon 0 is clicked at 200 - 40 + 0 + 10 = 170
    // and icon 1 at 190.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(list.viewport()->width() - 20 * icons + 20 * i + 10, rect.center().y()));
  }
};

// The file's ids 0, 1 and 2 become 5, 6 and 7, tags before filters. The rule on B has to be moved
// from 1 to 6 with them, or it would name an id that is no longer in use here.
TEST_F(DictionaryEditorFixture, ImportAddsEverythingUnderFreshIdsWithRulesFollowing) {
  const auto file = write("a.dict", kDictionaryEditorFile);
  editor.importFile(QString::fromStdString(file));
  EXPECT_EQ(dictionaryEditorTexts(tags()), (QStringList{"T", "A", "B"}));
  EXPECT_EQ(dictionaryEditorTexts(filters()), (QStringList{"F"}));
  EXPECT_EQ(dictionary->getFilter(5).getName(), "A");
  EXPECT_EQ(dictionary->getFilter(6).getName(), "B");
  ASSERT_EQ(dictionary->getRuleFilters().size(), 1u);
  const RuleFilter& f = dictionary->getRuleFilters().front();
  EXPECT_EQ(f.getId(), 7);
  ASSERT_EQ(f.getRuleCount(), 1u);
  EXPECT_EQ(f.getRuleType(0), MATCHES);
  EXPECT_EQ(f.getRuleFilter(0).getId(), 6);
  EXPECT_EQ(dictionary->getNextId(), 8);
  // A row carries the id of its entry under UserRole; row 2 is B.
  EXPECT_EQ(tags().item(2)->data(Qt::UserRole).toInt(), 6);

  // No matching by name: the same file again doubles the entries.
  editor.importFile(QString::fromStdString(file));
  EXPECT_EQ(dictionaryEditorTexts(tags()), (QStringList{"T", "A", "B", "A", "B"}));
  // The second import starts at id 8, giving A 8, B 9 and F 10. The new filter's rule must name
  // the B of its own import, 9, and not the earlier B with id 6.
  EXPECT_EQ(dictionary->getRuleFilters().back().getRuleFilter(0).getId(), 9);
}

TEST_F(DictionaryEditorFixture, ExportThenImportReproducesFiltersReferringForwardAndToMissingTargets) {
  // The references to the entries are used after further entries are added, which relies on the
  // dictionary keeping them valid while it grows.
  auto source = std::make_shared<Dictionary>();
  auto& tag = source->addTag("Tumour");
  auto& first = source->addRuleFilter("First");
  auto& second = source->addRuleFilter("Second");
  first.addRule(DOES_NOT_MATCH, second);  // names a filter later in the file
  first.addRule(MATCHES, tag);
  first.setMode(ANY_RULE);
  auto& gone = source->addTag("Gone");
  second.addRule(MATCHES, gone);
  source->removeFilter(gone);  // the rule's target is in no file
  DictionaryEditor exporter(nullptr);
  exporter.setDictionary(source);
  exporter.exportFile(QString::fromStdString(dir.file("out.dict")));

  editor.importFile(QString::fromStdString(dir.file("out.dict")));
  ASSERT_EQ(dictionary->getRuleFilters().size(), 2u);
  const RuleFilter& newFirst = dictionary->getRuleFilters().front();
  const RuleFilter& newSecond = dictionary->getRuleFilters().back();
  EXPECT_EQ(newFirst.getName(), "First");
  EXPECT_EQ(newFirst.getMode(), ANY_RULE);
  ASSERT_EQ(newFirst.getRuleCount(), 2u);
  EXPECT_EQ(newFirst.getRuleType(0), DOES_NOT_MATCH);
  // Comparing addresses shows that the rule refers to the filter held in this dictionary, not to a
  // copy with the same content. Since Second comes after First, the target can be resolved only
  // once both have been read.
  EXPECT_EQ(&newFirst.getRuleFilter(0), static_cast<const void*>(&newSecond));
  EXPECT_EQ(newFirst.getRuleFilter(1).getName(), "Tumour");
  EXPECT_EQ(newSecond.getRuleFilter(0).getId(), -1) << "a target the file lacks is the default filter";
}

// One broken import: the name becomes the ending of the test's name, so it must be unique and made
// of letters, digits or underscores.
struct DictionaryEditorBadFile {
  const char* name;
  std::string content;  // empty: no file at all
  const char* reason;
};

class DictionaryEditorImportError : public testing::TestWithParam<DictionaryEditorBadFile> {};

// Each failure is a box naming file and reason; the dictionary stays as it was.
TEST_P(DictionaryEditorImportError, ShowsFileAndReasonAndChangesNothing) {
  tavri::test::TempDir dir;
  const std::string file = dir.file("x.dict");
  if (!GetParam().content.empty()) std::ofstream(file, std::ios::binary) << GetParam().content;
  auto dictionary = dictionaryEditorNextId5();
  // The archive text also ends with the next id, so an import that failed halfway and had already
  // used up ids would show as a difference too.
  const std::string before = dictionary->toArchiveText();
  DictionaryEditor editor(nullptr);
  editor.setDictionary(dictionary);
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  editor.importFile(QString::fromStdString(file));
  EXPECT_EQ(dictionary->toArchiveText(), before);
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].title, "Import tags and filters");
  EXPECT_EQ(prompts.asked()[0].text,
            QString("The file %1 cannot be read: %2").arg(QString::fromStdString(file), GetParam().reason));
}

// Truncated announces two tags but stops after the first. The huge cases are well formed up to one
// number: a tag count, a name length, a rule count or an id. The id has 29 digits and fits no
// 64-bit integer, while 4000000000 rules would still fit an unsigned 32-bit count, so a range
// check on the type alone would not catch it.
INSTANTIATE_TEST_SUITE_P(
    Tagging, DictionaryEditorImportError,
    testing::Values(
        DictionaryEditorBadFile{"Missing", "", "No such file or directory"},
        DictionaryEditorBadFile{"NoArchive", "hello", "The file is not a tag dictionary."},
        DictionaryEditorBadFile{"Truncated", "22 serialization::archive 14 0 0 0 0 2 0 0 0 0 0 1 A 0",
                                "The file is not a tag dictionary."},
        // Counts and lengths far beyond the text would have the reader allocate that much.
        DictionaryEditorBadFile{"HugeTagCount", "22 serialization::archive 14 0 0 0 0 999999999999 0 0 0 0 0 1 A 0",
                                "The file is not a tag dictionary."},
        DictionaryEditorBadFile{"HugeNameLength",
                                "22 serialization::archive 14 0 0 0 0 1 0 0 0 0 0 99999999999 A 0 0 0 0 0 0 1",
                                "The file is not a tag dictionary."},
        DictionaryEditorBadFile{"HugeRuleCount",
                                "22 serialization::archive 14 0 0 0 0 0 0 0 0 1 0 0 0 0 0 1 F 0 0 0 4000000000 0 "
                                "0 0 0 0 0 1",
                                "The file is not a tag dictionary."},
        DictionaryEditorBadFile{"HugeNumber", "22 serialization::archive 14 0 0 0 0 2 0 0 0 0 0 "
                                "1 A 99999999999999999999999999999 1 B 1",
                                "The file is not a tag dictionary."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryEditorFixture, AnUnwritableExportIsReported) {
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  // The folder "no/such" does not exist in the fresh temporary folder and the export does not
  // create it, so opening the file fails.
  const QString file = QString::fromStdString(dir.file("no/such/folder.dict"));
  editor.exportFile(file);
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].text, QString("The file %1 cannot be written: No such file or directory").arg(file));
}

// The cancelled filter had already taken id 5 before its dialog opened, so the next one gets 6.
// Not reusing ids keeps a rule that still names a removed entry from suddenly meaning a new one.
TEST_F(DictionaryEditorFixture, ACancelledNewFilterIsRemovedAndItsIdStaysUsed) {
  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<FilterEditor>([](FilterEditor& filterEditor) { filterEditor.reject(); });
  QTest::mouseClick(editor.findChild<QToolButton*>("addFilterButton"), Qt::LeftButton);
  EXPECT_TRUE(dictionary->getRuleFilters().empty());
  EXPECT_EQ(filters().count(), 0);
  EXPECT_EQ(dictionary->getNextId(), 6);

  prompts.answerDialog<FilterEditor>([](FilterEditor& filterEditor) {
    filterEditor.findChild<QLineEdit*>("nameLineEdit")->setText("Kept");
    filterEditor.accept();
  });
  QTest::mouseClick(editor.findChild<QToolButton*>("addFilterButton"), Qt::LeftButton);
  ASSERT_EQ(dictionary->getRuleFilters().size(), 1u);
  EXPECT_EQ(dictionary->getRuleFilters().front().getId(), 6);
  // The rule was not added here: the filter dialog gives a filter without rules one when it opens.
  EXPECT_EQ(dictionary->getRuleFilters().front().getRuleCount(), 1u);
  EXPECT_EQ(dictionaryEditorTexts(filters()), (QStringList{"Kept"}));

  // Editing through the row's icon and cancelling shows the old name again.
  prompts.answerDialog<FilterEditor>([](FilterEditor& filterEditor) {
    filterEditor.findChild<QLineEdit*>("nameLineEdit")->setText("Renamed");
    filterEditor.reject();
  });
  // Filter rows have two icons, with editing at 0 and deleting at 1; tag rows have just the one
  // for deleting.
  clickIcon(filters(), 0, 2, 0);
  EXPECT_EQ(dictionary->getRuleFilters().front().getName(), "Kept");
  EXPECT_EQ(dictionaryEditorTexts(filters()), (QStringList{"Kept"}));
}

TEST_F(DictionaryEditorFixture, DeletingATagKeepsRulesOnItAndNamesAreShownAsTyped) {
  auto& filter = dictionary->addRuleFilter("F");
  filter.addRule(MATCHES, dictionary->getFilter(4));
  dictionary->getTags().front().setName("<b>T</b>");
  // The filter and the new name went straight into the dictionary, so it is set again to have the
  // rows show them before they are clicked.
  editor.setDictionary(dictionary);
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::No);
  clickIcon(tags(), 0, 1, 0);
  EXPECT_EQ(tags().count(), 1);
  prompts.answer(QMessageBox::Yes);
  clickIcon(tags(), 0, 1, 0);
  EXPECT_EQ(tags().count(), 0);
  EXPECT_TRUE(dictionary->getTags().empty());
  // Deleting a tag does not delete rules that name it. The rule stays but no longer holds, even
  // for an object that still carries id 4.
  ASSERT_EQ(filter.getRuleCount(), 1u);
  EXPECT_FALSE(filter.matches({4})) << "the rule's tag is on no object any more";
  ASSERT_EQ(prompts.asked().size(), 2u);
  EXPECT_EQ(prompts.asked()[1].title, "Deleting Tag");
  // The name contains markup on purpose: it has to reach the question letter by letter.
  EXPECT_EQ(prompts.asked()[1].text, "Do you really want to delete the tag <b>T</b>?");

  prompts.answer(QMessageBox::Yes);
  clickIcon(filters(), 0, 2, 1);
  ASSERT_EQ(prompts.asked().size(), 3u);
  EXPECT_EQ(prompts.asked()[2].title, "Deleting Filter");
  EXPECT_TRUE(dictionary->getRuleFilters().empty());
  EXPECT_EQ(filters().count(), 0);
}

TEST_F(DictionaryEditorFixture, ANewTagIsOpenForItsNameAndRenamesAtOnce) {
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  QTest::mouseClick(editor.findChild<QToolButton*>("addTagButton"), Qt::LeftButton);
  EXPECT_EQ(dictionary->getTags().back().getName(), "New");
  // The new row opens in a line edit that takes the focus, so it is found as the focus widget.
  // Null means that no name is being edited.
  auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(name);
  name->selectAll();
  QTest::keyClicks(name, "Stroma");
  QTest::keyClick(name, Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits after the editor has seen the key
  EXPECT_EQ(dictionary->getTags().back().getName(), "Stroma");
  // Renaming must leave the id alone, since rules refer to tags by id.
  EXPECT_EQ(dictionary->getTags().back().getId(), 5);

  // A double click opens an existing row's name.
  const QRect first = tags().visualItemRect(tags().item(0));
  // A double click is a press, a release and a second press that the toolkit reports as double.
  QTest::mouseClick(tags().viewport(), Qt::LeftButton, Qt::NoModifier, first.center() - QPoint(40, 0));
  // The point lies 40 pixels left of the row's centre, away from the delete icon at the right end,
  // which would ask a question instead of opening the name.
  QTest::mouseDClick(tags().viewport(), Qt::LeftButton, Qt::NoModifier, first.center() - QPoint(40, 0));
  name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(name);
  name->selectAll();
  QTest::keyClicks(name, "Tissue");
  QTest::keyClick(name, Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits after the editor has seen the key
  EXPECT_EQ(dictionary->getFilter(4).getName(), "Tissue");
}

TEST_F(DictionaryEditorFixture, RendersBothListsInWhiteFrames) {
  editor.importFile(QString::fromStdString(write("a.dict", kDictionaryEditorFile)));
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  const QImage image = editor.grab().toImage();
  // Saving an image does not create missing folders, so the output folder is made first.
  QDir().mkpath(TAVRI_STORAGE_TEST_OUTPUT_DIR);
  ASSERT_TRUE(image.save(QDir(TAVRI_STORAGE_TEST_OUTPUT_DIR).filePath("DictionaryEditor.png")));
  EXPECT_EQ(image.size(), QSize(615, 257));
  // Below the last row of each list the frame is plain white.
  for (QListWidget* list : {&tags(), &filters()}) {
    // The image shows the whole editor, so the point is converted from the list's coordinates. It
    // lies 4 pixels above the list's lower edge, which is below the rows only while they do not
    // fill the list; here there are at most four. Image pixels equal widget coordinates only at a
    // device pixel ratio of 1.
    const QPoint inside = list->mapTo(&editor, QPoint(list->width() / 2, list->height() - 4));
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::white)) << list->objectName().toStdString();
  }
  EXPECT_EQ(editor.windowTitle(), "Manage Tags and Filters");
  EXPECT_FALSE(editor.windowFlags() & Qt::WindowContextHelpButtonHint);
}

}  // namespace
