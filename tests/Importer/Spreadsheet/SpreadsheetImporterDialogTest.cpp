/*
 * Drives the importer dialog through its own widgets and checks what it shows and what it writes
 * into a project. Text reaches the dialog by the paste button, by Ctrl+V or from a CSV file, and
 * the numbers found in it become the list entries and, on saving, m/z intervals. The fixture
 * builds a project on the axis 100 to 400 in a temporary folder, and the tests read the saved
 * ranges back from it. Message boxes and file dialogs are answered from a script, so an answer has
 * to be queued before the click that opens the prompt.
 */
#include "Importer/Spreadsheet/SpreadsheetImporterDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <boost/numeric/interval.hpp>

#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {


class SpreadsheetImporterDialogTest : public testing::Test {
protected:
  SpreadsheetImporterDialogTest()
      : storage_(tavri::test::buildProject(dir_.file("p.tvl"), axis_, {{1, 2, 3, 4}, {4, 3, 2, 1}})),
        dialog_(storage_, axis_, nullptr) {}

  // findChild looks widgets up by object name, so renaming one in the form turns the pointer here
  // into null. The click runs its handlers before it returns, so a test can check the result
  // straight away.
  void paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    dialog_.findChild<QPushButton*>("pasteValuesFromClipboard")->click();
  }
  QStringList entries() const {
    QStringList texts;
    auto* list = dialog_.findChild<QListWidget*>("listWidget");
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
  }
  /// Writes the file and loads it through the file dialog.
  QString loadCsv(const std::string& name, const char* content) {
    const QString path = QString::fromStdString(dir_.file(name));
    QFile file(path);
    // ASSERT_TRUE would not compile here, because gtest's fatal assertions need a function that
    // returns void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the buffered text to disk, so the dialog reads the whole content.
    file.close();
    // The file dialog opens inside the click below, so its answer must already be waiting.
    prompts_.answerFile(path);
    dialog_.findChild<QPushButton*>("loadFromCsvButton")->click();
    return path;
  }
  QPushButton* save() const { return dialog_.findChild<QPushButton*>("saveButton"); }
  void setName(const QString& name) { dialog_.findChild<QLineEdit*>("objectName")->setText(name); }
  std::vector<std::shared_ptr<tavri::ms::MzRange>> ranges() const { return storage_->getMzRanges(); }

  // Members are built in this order and destroyed in reverse. The project needs the axis and the
  // folder, and the dialog needs the project, so moving a member up or down can hand a constructor
  // something not yet built.
  const std::vector<double> axis_{100.0, 200.0, 300.0, 400.0};
  tavri::test::TempDir dir_;
  tavri::test::ScriptedPrompts prompts_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  SpreadsheetImporterDialog dialog_;
};

struct SeparatorCase {
  // Becomes the suffix of the test name, so it must be unique and made of letters and digits.
  const char* name;
  const char* text;
  // The expected numbers in ascending order and without repeats.
  std::vector<double> values;
};

class SpreadsheetSeparators : public SpreadsheetImporterDialogTest,
                              public testing::WithParamInterface<SeparatorCase> {};

TEST_P(SpreadsheetSeparators, KeepTheSplitWithTheMostNumbers) {
  paste(GetParam().text);
  EXPECT_EQ(dialog_.getValues(), GetParam().values);
  // The list widget shows one row per distinct number, so an empty result must also leave it
  // empty.
  EXPECT_EQ(entries().size(), static_cast<int>(GetParam().values.size()));
}

// Traced examples: 7, 3, 7, 3 gives 3 and 7; "2d3" is read as 2 times 10 to the power 3, so 2000;
// 1e999 does not fit into a double and is dropped while the 5 beside it stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadsheetSeparators,
    testing::Values(
        // Semicolons find six numbers, every other split only the leading 1 and 4.
        SeparatorCase{"SemicolonTable", "1;2;3\n4;5;6", {1, 2, 3, 4, 5, 6}},
        // Commas find 1, 5 and 5, more than the semicolons' 1 and 2.
        SeparatorCase{"DecimalCommasSplitAtTheComma", "1,5;2,5", {1, 5}},
        // Blank and comma both find two numbers: the blank comes first.
        SeparatorCase{"TieGoesToTheBlank", "10 20,30", {10, 20}},
        SeparatorCase{"UnitAfterTheNumber", "12 Da", {12}},
        SeparatorCase{"FortranExponent", "2d3", {2000}},
        SeparatorCase{"InfinityAndNotANumberAreNoNumbers", "inf\nnan", {}},
        SeparatorCase{"RepeatedValuesOnce", "7\t3\t7\t3", {3, 7}},
        SeparatorCase{"OutOfRangeIsIgnored", "1e999;5", {5}},
        SeparatorCase{"TabsAndWindowsLineEnds", "1\t2\r\n3\t4\r\n", {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpreadsheetImporterDialogTest, ShowsSixDecimalsWithAPointUnderADecimalCommaLocale) {
  // A default-constructed QLocale copies the current default, which is put back right after the
  // paste so that later tests do not run under the German one. The entries are formatted during
  // the paste, where German rules would give a decimal comma.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  paste("500.25\n1234.5");
  QLocale::setDefault(previous);
  EXPECT_EQ(entries(), QStringList({"500.250000", "1234.500000"}));
}

TEST_F(SpreadsheetImporterDialogTest, SaveNeedsANameAndAValue) {
  EXPECT_FALSE(save()->isEnabled());
  // A name made of blanks does not count as a name.
  setName("   ");
  paste("200");
  EXPECT_FALSE(save()->isEnabled());
  setName("list");
  EXPECT_TRUE(save()->isEnabled());
  // A paste replaces the earlier values even when it holds no number, so the 200 is gone and
  // saving is blocked again.
  paste("no numbers here");
  EXPECT_TRUE(entries().isEmpty());
  EXPECT_FALSE(save()->isEnabled());
}

TEST_F(SpreadsheetImporterDialogTest, StoresZeroWidthIntervalsWithTheClipboardAsSource) {
  // Given out of order on purpose: the intervals are expected as 100, 250, 400, with the same
  // lower and upper end.
  paste("400;100;250");
  setName("  pasted  ");
  save()->click();
  EXPECT_TRUE(prompts_.boxes().empty());
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  ASSERT_EQ(ranges().size(), 1u);
  const auto range = ranges().front();
  EXPECT_EQ(range->getName().toString(), "pasted");
  const auto intervals = range->getIntervals();
  ASSERT_EQ(intervals.size(), 3u);
  // The axis ends themselves pass the axis test.
  EXPECT_EQ(intervals[0].lower(), 100.0);
  EXPECT_EQ(intervals[0].upper(), 100.0);
  EXPECT_EQ(intervals[1].lower(), 250.0);
  EXPECT_EQ(intervals[2].upper(), 400.0);
  EXPECT_EQ(range->getMetaValue("Tool/Name"), "Spreadsheet importer");
  EXPECT_EQ(range->getMetaValue("Tool/Parameters/Source"), "Clipboard");
}

// On the axis 100 to 400 the values 50 and 450 fall outside, so truncating leaves 150 and 250.
// Cancel must store nothing and keep all four values, so that the same dialog can be saved again.
TEST_F(SpreadsheetImporterDialogTest, TruncatesAfterOkAndKeepsTheDialogAfterCancel) {
  paste("50;150;250;450");
  setName("partly");
  {
    prompts_.answer(QMessageBox::Cancel);
    save()->click();
    ASSERT_EQ(prompts_.boxes().size(), 1u);
    EXPECT_EQ(prompts_.boxes()[0].text,
              "The given m/z intervals are not compatible, but can be truncated to be compatible. Truncate m/z "
              "intervals?");
    EXPECT_TRUE(ranges().empty());
    EXPECT_EQ(dialog_.getValues().size(), 4u);
  }
  prompts_.answer(QMessageBox::Ok);
  save()->click();
  // The boxes add up over the test, so the second save's warning is at index 1.
  ASSERT_EQ(prompts_.boxes().size(), 2u);
  EXPECT_EQ(prompts_.boxes()[1].title, "Warning");
  ASSERT_EQ(ranges().size(), 1u);
  const auto intervals = ranges().front()->getIntervals();
  ASSERT_EQ(intervals.size(), 2u);
  EXPECT_EQ(intervals[0].lower(), 150.0);
  EXPECT_EQ(intervals[1].lower(), 250.0);
}

// With both values above 400 nothing would be left after truncating, so an error replaces the
// question and Ok merely closes it.
TEST_F(SpreadsheetImporterDialogTest, ValuesWhollyOffTheAxisAreRefused) {
  paste("500;600");
  setName("above");
  prompts_.answer(QMessageBox::Ok);
  save()->click();
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Error");
  EXPECT_EQ(prompts_.boxes()[0].text, "The given m/z intervals are not compatible with this data set.");
  EXPECT_TRUE(ranges().empty());
  EXPECT_NE(dialog_.result(), QDialog::Accepted);
}

TEST_F(SpreadsheetImporterDialogTest, LoadsACsvFileAndNamesTheListAfterIt) {
  // Numbers are taken from both columns, so the intensities 12 and 7 join the m/z values, while
  // the header yields none. Of the file name just the last suffix is cut off.
  const QString path = loadCsv("peaks.list.csv", "m/z;intensity\n150.5;12\n250.25;7\n");
  EXPECT_EQ(dialog_.getValues(), (std::vector<double>{7, 12, 150.5, 250.25}));
  EXPECT_EQ(dialog_.findChild<QLineEdit*>("objectName")->text(), "peaks.list");
  EXPECT_EQ(dialog_.getSource(), path);

  // A cancelled file dialog keeps what was read.
  prompts_.answerFile(QString());
  dialog_.findChild<QPushButton*>("loadFromCsvButton")->click();
  EXPECT_EQ(dialog_.getValues().size(), 4u);
  EXPECT_TRUE(save()->isEnabled());

  // A paste names the clipboard as source again, but keeps the name.
  paste("300");
  EXPECT_EQ(dialog_.getSource(), "Clipboard");
  EXPECT_EQ(dialog_.findChild<QLineEdit*>("objectName")->text(), "peaks.list");
}

TEST_F(SpreadsheetImporterDialogTest, TheStoredSourceIsTheCsvFilesPath) {
  const QString path = loadCsv("values.csv", "200\n300\n");
  // No name is typed in: the one taken from the file name is enough to enable saving.
  save()->click();
  EXPECT_TRUE(prompts_.boxes().empty());
  ASSERT_EQ(ranges().size(), 1u);
  EXPECT_EQ(ranges().front()->getName().toString(), "values");
  EXPECT_EQ(ranges().front()->getMetaValue("Tool/Parameters/Source"), path.toStdString());
}

TEST_F(SpreadsheetImporterDialogTest, ThePasteShortcutOnTheDialogPastes) {
  QApplication::clipboard()->setText("1;2");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  // Sent straight to the dialog, not to a focused child, and handled before the call returns, so
  // the event may live on the stack.
  QApplication::sendEvent(&dialog_, &press);
  EXPECT_EQ(dialog_.getValues(), (std::vector<double>{1, 2}));
}

}  // namespace
