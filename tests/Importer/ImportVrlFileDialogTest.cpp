/*
 * Tests the dialog that reads m/z intervals from an XML result list, shows them in a table and
 * saves them as one named m/z range of a project. The fixture builds a small project with a
 * four-value axis in a temporary folder, and the tests write their own result lists beside it.
 * open() clicks the dialog's button with the file choice and box answers prepared, after which the
 * table, the line edits, the recorded boxes and the storage are checked. A cancelled or failed
 * read has to leave the intervals, path and name of the last successful one in place.
 */
#include "Importer/ImportVrlFileDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <boost/numeric/interval.hpp>

#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {


class ImportVrlFileDialogTest : public testing::Test {
protected:
  // The 0.1 Da given to the dialog is the least width of a saved interval;
  // SavesWidenedIntervalsWithTheirSource depends on it.
  ImportVrlFileDialogTest()
      : storage_(tavri::test::buildProject(dir_.file("p.tvl"), axis_, {{1, 2, 3, 4}, {4, 3, 2, 1}})),
        dialog_(storage_, axis_, tavri::ms::Quantity(0.1, tavri::ms::QuantityUnit::DALTON), nullptr) {}

  /// A result list with one "Result" per (type, min, max).
  QString writeResultList(const std::string& name, const std::vector<std::pair<std::string, std::pair<double, double>>>& results) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ImagingResults>\n";
    for (const auto& [type, range] : results) {
      // std::to_string() writes six decimals, so 1234.5678 becomes "1234.567800". Test values with
      // more decimals would be rounded before the dialog reads them.
      text += "  <Result Type=\"" + type + "\" MinMass=\"" + std::to_string(range.first) + "\" MaxMass=\"" +
              std::to_string(range.second) + "\"/>\n";
    }
    text += "</ImagingResults>\n";
    const QString path = QString::fromStdString(dir_.file(name));
    // The file is closed when this local object goes out of scope, so the content is complete on
    // disk before the caller opens the path.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.c_str());
    return path;
  }
  // Chooses the file in the file dialog; the boxes reading it brings up get these answers.
  void open(const QString& path, std::initializer_list<QMessageBox::StandardButton> boxes = {}) {
    // All answers are queued before the click, because the click returns only when the file dialog
    // and the boxes after it are closed. Box answers are given in the order in which the boxes
    // appear.
    prompts_.answerFile(path);
    for (const auto button : boxes) prompts_.answer(button);
    dialog_.findChild<QPushButton*>("openButton")->click();
  }
  QStringList row(int r) const {
    const auto* model = dialog_.findChild<QTableView*>("tableView")->model();
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c) texts << model->index(r, c).data().toString();
    return texts;
  }
  int rows() const { return dialog_.findChild<QTableView*>("tableView")->model()->rowCount(); }
  QString path() const { return dialog_.findChild<QLineEdit*>("fileNameLineEdit")->text(); }
  QLineEdit* name() const { return dialog_.findChild<QLineEdit*>("nameLineEdit"); }
  void save() { dialog_.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click(); }

  // Members are built in this order, and it matters: the storage needs the folder and the axis,
  // and the dialog needs the storage. On destruction the dialog and the storage go first, before
  // the temporary folder.
  const std::vector<double> axis_{100.0, 500.0, 1000.0, 2000.0};
  tavri::test::TempDir dir_;
  tavri::test::ScriptedPrompts prompts_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  ImportVrlFileDialog dialog_;
};

TEST_F(ImportVrlFileDialogTest, ShowsThePeakFiltersWithSevenDigits) {
  // Touching the first and the last axis value counts as overlapping.
  const QString file = writeResultList("run 1.vrl", {{"PkFilter", {1234.5678, 1240.0}},
                                                     {"Other", {300.0, 310.0}},
                                                     {"PkFilter", {50.0, 100.0}},
                                                     {"PkFilter", {2000.0, 2100.0}}});
  open(file);
  EXPECT_TRUE(prompts_.boxes().empty());
  // Four results were written and three are listed, as "Other" is not a peak filter. The bounds
  // 100 and 2000 touch the ends of the axis, so no question about truncating appears.
  ASSERT_EQ(rows(), 3);
  // Seven significant digits turn 1234.5678 into 1234.568, while the width is taken from the
  // unrounded bounds: 1240 - 1234.5678 = 5.4322.
  EXPECT_EQ(row(0), QStringList({"1234.568", "1240", "5.4322"}));
  EXPECT_EQ(row(1), QStringList({"50", "100", "50"}));
  const auto* model = dialog_.findChild<QTableView*>("tableView")->model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Minimal Mass (m/z)");
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Width (Da)");
  EXPECT_EQ(path(), file);
  // The suggested name is the file name without its folder and extension.
  EXPECT_EQ(name()->text(), "run 1");
}

TEST_F(ImportVrlFileDialogTest, TruncatesAfterOkAndKeepsEverythingAfterCancel) {
  const QString first = writeResultList("first.vrl", {{"PkFilter", {600.0, 610.0}}});
  open(first);
  // The axis runs from 100 to 2000, so the first two intervals fit and 2500 to 2510 lies wholly
  // above it. This mix leads to the question instead of a plain refusal.
  const QString partly = writeResultList("partly.vrl", {{"PkFilter", {150.0, 160.0}},
                                                        {"PkFilter", {700.0, 710.0}},
                                                        {"PkFilter", {2500.0, 2510.0}}});
  {
    open(partly, {QMessageBox::Cancel});
    ASSERT_EQ(prompts_.boxes().size(), 1u);
    EXPECT_EQ(prompts_.boxes()[0].text, "The m/z intervals in " + partly +
                                         " are not compatible, but can be truncated to be compatible. Truncate m/z "
                                         "intervals?");
    // Path and name still belong to the intervals shown.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(path(), first);
    EXPECT_EQ(name()->text(), "first");
  }
  open(partly, {QMessageBox::Ok});
  // The recorded boxes add up over the test, so the second attempt is found at index 1.
  ASSERT_EQ(prompts_.boxes().size(), 2u);
  EXPECT_EQ(prompts_.boxes()[1].title, "Warning");
  // After Ok the interval off the axis is dropped and the other two replace the one shown before.
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(path(), partly);
  EXPECT_EQ(name()->text(), "partly");
}

TEST_F(ImportVrlFileDialogTest, AFileWhollyOffTheAxisChangesNothing) {
  const QString first = writeResultList("first.vrl", {{"PkFilter", {600.0, 610.0}}});
  open(first);
  const QString above = writeResultList("above.vrl", {{"PkFilter", {2500.0, 2510.0}}});
  // Nothing of this file would remain after truncating, so there is an error with Ok only and no
  // choice to make.
  open(above, {QMessageBox::Ok});
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Error");
  EXPECT_EQ(prompts_.boxes()[0].text, "The m/z intervals in " + above + " are not compatible with this data set.");
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(path(), first);
  // Saving proves that the earlier intervals are still held, not just displayed: the range stored
  // is the one named "first".
  save();
  ASSERT_EQ(storage_->getMzRanges().size(), 1u);
  EXPECT_EQ(storage_->getMzRanges().front()->getName().toString(), "first");
}

TEST_F(ImportVrlFileDialogTest, UnreadableFilesAreReportedWithTheReadersMessage) {
  // Well-formed XML without a single peak filter is refused as well, with a message of its own.
  const QString others = writeResultList("others.vrl", {{"Other", {300.0, 310.0}}});
  const QString broken = QString::fromStdString(dir_.file("broken.vrl"));
  QFile file(broken);
  file.open(QIODevice::WriteOnly);
  file.write("<ImagingResults><Result");
  // Closed by hand because the object is still in scope when the dialog reads the file; until then
  // the text could sit in the write buffer.
  file.close();
  open(others, {QMessageBox::Ok});
  open(broken, {QMessageBox::Ok});
  ASSERT_EQ(prompts_.boxes().size(), 2u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Warning");
  EXPECT_EQ(prompts_.boxes()[0].text, "Could not load file: No valid imaging result list file");
  // Only the beginning is compared, since the rest is the reader's own description of the broken
  // XML.
  EXPECT_TRUE(prompts_.boxes()[1].text.startsWith("Could not load file: "));
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(path().isEmpty());
}

TEST_F(ImportVrlFileDialogTest, SavesWidenedIntervalsWithTheirSource) {
  // The first interval is 0.02 wide, below the 0.1 Da minimum, and gets widened; the second is 1
  // wide and stays as it is.
  const QString file = writeResultList("narrow.vrl", {{"PkFilter", {500.00, 500.02}}, {"PkFilter", {600.0, 601.0}}});
  open(file);
  // A name of blanks counts as no name: the dialog asks for one and stores nothing, and a later
  // save still works.
  name()->setText("   ");
  {
    prompts_.answer(QMessageBox::Ok);
    save();
    ASSERT_EQ(prompts_.boxes().size(), 1u);
    EXPECT_EQ(prompts_.boxes()[0].text, "Enter a name");
    EXPECT_TRUE(storage_->getMzRanges().empty());
  }
  // The blanks around the name are removed before it is stored.
  name()->setText(" narrow ");
  save();
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  ASSERT_EQ(storage_->getMzRanges().size(), 1u);
  const auto range = storage_->getMzRanges().front();
  EXPECT_EQ(range->getName().toString(), "narrow");
  const auto intervals = range->getIntervals();
  ASSERT_EQ(intervals.size(), 2u);
  // 0.1 Da about the centre 500.01.
  EXPECT_NEAR(intervals[0].lower(), 499.96, 1e-9);
  EXPECT_NEAR(intervals[0].upper(), 500.06, 1e-9);
  // Compared exactly, because an interval that is wide enough must be stored with the bounds read
  // from the file.
  EXPECT_EQ(intervals[1].lower(), 600.0);
  EXPECT_EQ(intervals[1].upper(), 601.0);
  EXPECT_EQ(range->getMetaValue("Tool/Name"), "Rastovue result list importer");
  EXPECT_EQ(range->getMetaValue("Tool/Parameters/Source"), file.toStdString());
}

TEST_F(ImportVrlFileDialogTest, DrawsTheReadIntervalsInTheTable) {
  auto* table = dialog_.findChild<QTableView*>("tableView");
  dialog_.resize(500, 300);
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  // Dark pixels of text below the header, which is not part of the viewport.
  const auto darkPixels = [table] {
    // Grabs only the viewport, so header text cannot add to the count.
    const QImage image = table->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    return dark;
  };
  // The empty table has no dark pixels at all, so those counted after loading come from the rows.
  EXPECT_EQ(darkPixels(), 0);
  open(writeResultList("drawn.vrl", {{"PkFilter", {600.0, 610.0}}, {"PkFilter", {700.5, 701.25}}}));
  // Lets pending layout and paint events run, so that the new rows are in place before the
  // viewport is grabbed.
  QApplication::processEvents();
  EXPECT_GT(darkPixels(), 50);
  QDir().mkpath(TAVRI_IMPORTER_TEST_OUTPUT_DIR);
  EXPECT_TRUE(dialog_.grab().save(QString(TAVRI_IMPORTER_TEST_OUTPUT_DIR) + "/ImportVrlFileDialog.png"));
}

}  // namespace
