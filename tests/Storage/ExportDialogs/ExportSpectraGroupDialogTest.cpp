/*
 * Runs the spectra export dialog from the click on Ok to the written files, in its CSV, imzML and
 * METASPACE modes. Each test makes a dialog over a three-spot project, queues the answers to the
 * file dialog and message boxes, and then clicks Ok. The answers must be queued first, because the
 * click does not return until the export has ended or been given up. Results are read from the
 * dialog's result code, the recorded boxes and the files in the temporary directory.
 */
#include "Storage/ExportDialogs/ExportSpectraGroupDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <boost/numeric/interval.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "Storage/StorageObjectComboBox.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::test::ScriptedPrompts;

// A file that cannot be opened gives no lines, so a missing export shows up as a failed Contains
// check.
std::vector<std::string> exportSpectraLines(const QString& path) {
  std::ifstream in(path.toStdString());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Three spots over the m/z values 100, 200 and 300, with intensities counting from 1 to 9. Each
// intensity thus names its spot and channel: 5 can only be spot 1 at m/z 200.
class ExportSpectraGroupDialogTest : public testing::Test {
protected:
  ExportSpectraGroupDialogTest()
      : storage_(tavri::test::buildProject(dir_.file("project.tvl"), {100, 200, 300},
                                           {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})) {}

  // Tests that preselect an m/z range add it to the storage before calling this and pass its id.
  // "Spots" becomes the first part of the suggested file name, as in "Spots - No normalization".
  std::unique_ptr<ExportSpectraGroupDialog> makeDialog(int mode, const std::string& rangeId = "") {
    return std::make_unique<ExportSpectraGroupDialog>(mode, storage_->getSpectraGroups(), storage_->getRootRegion(),
                                                      nullptr, rangeId, "Spots", nullptr);
  }
  QString file(const std::string& name) const { return QString::fromStdString(dir_.file(name)); }
  // click() runs the connected slots before it returns, so callers can check the result on the
  // next line. On a disabled button it does nothing.
  void ok(ExportSpectraGroupDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
  }
  // Leaves a file with known old content. The QFile closes when it goes out of scope, so the
  // content is on disk before an export starts. The fatal assertion ends this helper but not the
  // calling test.
  void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }

  // Declared before storage_ because the project's path comes from it during initialisation.
  tavri::test::TempDir dir_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

TEST_F(ExportSpectraGroupDialogTest, WithoutAListTheCsvHoldsCompleteSpectraAndLeavesAnIbdBeside) {
  // An .ibd file belongs to an imzML export. Placing one beside the CSV target shows that the CSV
  // mode does not clear it away.
  touch(file("spots.ibd"));
  auto dialog = makeDialog(ExportSpectraGroupDialog::CSV);
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_EQ(dialog->findChild<StorageObjectComboBox*>("mzRangeBox")->getText(), "Use complete spectra");
  // isHidden() is asked instead of isVisible() because the dialog is never shown: its children
  // would all count as not visible, whatever the mode.
  EXPECT_FALSE(dialog->findChild<QRadioButton*>("spectraInRowsCheckBox")->isHidden());
  EXPECT_TRUE(dialog->findChild<QRadioButton*>("positiveModeRadioButton")->isHidden());
  QString suggested;
  ScriptedPrompts prompts;
  // The third argument receives the name the file dialog was opened with, while the first is the
  // path it answers.
  prompts.answerFile(file("spots.csv"), QString(), &suggested);
  ok(*dialog);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(suggested, "Spots - No normalization");
  const auto lines = exportSpectraLines(file("spots.csv"));
  EXPECT_THAT(lines, testing::Contains("# MzRange Name: Complete spectra"));
  EXPECT_THAT(lines, testing::Contains("# Normalization: None"));
  EXPECT_TRUE(QFile::exists(file("spots.ibd")));
}

TEST_F(ExportSpectraGroupDialogTest, ACancelledFileChoiceKeepsTheDialogAndTheSuggestion) {
  auto dialog = makeDialog(ExportSpectraGroupDialog::CSV);
  QString first;
  ScriptedPrompts prompts;
  // An empty path stands for a cancelled file dialog.
  prompts.answerFile(QString(), QString(), &first);
  ok(*dialog);
  // 0 is also the value of QDialog::Rejected, so this proves only that nothing was accepted. The
  // second click below shows that the dialog still responds.
  EXPECT_EQ(dialog->result(), 0);
  QString second;
  prompts.answerFile(QString(), QString(), &second);
  ok(*dialog);
  EXPECT_EQ(first, "Spots - No normalization");
  EXPECT_EQ(second, first);
}

TEST_F(ExportSpectraGroupDialogTest, AnImzmlExportReplacesTheIbdAndReadsBack) {
  // 150 to 250 takes in the channel at 200 and leaves out 100 and 300, so each exported spectrum
  // should have a single point.
  const auto range = storage_->addMzRange({{150, 250}}, tavri::ms::ObjectName("middle"));
  touch(file("spots.ibd"));
  auto dialog = makeDialog(ExportSpectraGroupDialog::IMZML, range->getId());
  EXPECT_EQ(dialog->findChild<StorageObjectComboBox*>("mzRangeBox")->getText(), "middle");
  ScriptedPrompts prompts;
  prompts.answerFile(file("spots.imzML"));
  ok(*dialog);
  // The old .ibd is replaced without a question, since the file dialog was asked about the .imzML
  // name alone.
  EXPECT_TRUE(prompts.boxes().empty());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  tavri::NoCallback callback;
  const tavri::ms::importer::imzml::ImzmlFileQuery query(dir_.file("spots.imzML"), callback);
  // Reading back needs both halves: the model parsed from the .imzML and the binary data in the
  // .ibd. If the old .ibd content had stayed, the spectra could not be read from it.
  const tavri::ms::importer::imzml::ImzmlSource source(query.validate().model(), dir_.file("spots.ibd"), callback);
  ASSERT_EQ(source.getNumberOfSpectra(), 3u);
  // Index 1 is the second spot with intensities {4, 5, 6}; its middle channel, m/z 200, holds 5.
  const auto spectrum = source.getSpectrum(1);
  EXPECT_THAT(spectrum.mzValues, testing::ElementsAre(200));
  EXPECT_THAT(spectrum.intensities, testing::ElementsAre(5));
}

TEST_F(ExportSpectraGroupDialogTest, AFailedExportIsNotAccepted) {
  // The project's last channel is 300, so a range from 500 to 600 holds no data to export.
  const auto range = storage_->addMzRange({{500, 600}}, tavri::ms::ObjectName("beyond"));
  auto dialog = makeDialog(ExportSpectraGroupDialog::CSV, range->getId());
  ScriptedPrompts prompts;
  prompts.answerFile(file("beyond.csv"));
  prompts.answer(QMessageBox::Ok);
  ok(*dialog);
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  // A failed export must not leave a partly written file under the chosen name.
  EXPECT_FALSE(QFile::exists(file("beyond.csv")));
}

TEST_F(ExportSpectraGroupDialogTest, ACsvFileThatCannotBeOpenedIsReported) {
  auto dialog = makeDialog(ExportSpectraGroupDialog::CSV);
  ScriptedPrompts prompts;
  // The directory "missing" is never created, so the exporter cannot open its output file.
  prompts.answerFile(file("missing/spots.csv"));
  prompts.answer(QMessageBox::Ok);
  ok(*dialog);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  // The exporter's own error text reaches the user unchanged.
  EXPECT_EQ(prompts.boxes()[0].text, "ExporterCSV: Unable to open file for export");
  EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(ExportSpectraGroupDialogTest, AnOpenProjectIsNotOverwritten) {
  // The second project is saved under an .imzML name so that it can be chosen as the export
  // target. Holding it in a variable keeps it open during the export.
  const auto other = tavri::test::buildProject(dir_.file("open.imzML"), {100, 200}, {{1, 2}});
  auto dialog = makeDialog(ExportSpectraGroupDialog::IMZML);
  ScriptedPrompts prompts;
  prompts.answerFile(file("open.imzML"));
  // The file dialog asks first whether to replace the existing file: Qt's own box, inside the
  // file dialog.
  prompts.answer(QMessageBox::Yes);
  // Answers are used in the order the boxes come up: Yes goes to the file dialog's question, this
  // Ok to the export dialog's warning.
  prompts.answer(QMessageBox::Ok);
  ok(*dialog);
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[0].title, "Select File Name");
  EXPECT_EQ(prompts.boxes()[1].title, "Warning");
  EXPECT_EQ(prompts.boxes()[1].text, "Cannot overwrite " + file("open.imzML") + ". Maybe it is in use.");
  EXPECT_TRUE(QFile::exists(file("open.imzML")));
  // The refused export left the open project usable, not just its file in place.
  EXPECT_TRUE(other->getRootRegion());
  EXPECT_EQ(dialog->result(), 0);
}

TEST_F(ExportSpectraGroupDialogTest, MetaspaceOnRawDataWithoutListsClosesAtOnce) {
  ScriptedPrompts prompts;
  // Queued before the dialog is even made, because this box comes up without a click on Ok. exec()
  // then has to return by itself, as nothing in the test closes the dialog.
  prompts.answer(QMessageBox::Ok);
  auto dialog = makeDialog(ExportSpectraGroupDialog::METASPACE);
  EXPECT_EQ(dialog->exec(), QDialog::Rejected);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "METASPACE export for FT Raw data needs an m/z range.");
}

TEST_F(ExportSpectraGroupDialogTest, MetaspaceOnPeaksOffersCompleteSpectra) {
  // The record has to be in the storage before the dialog is made. With SpectraType "Peaks" the
  // METASPACE mode accepts complete spectra, which it refuses in the test above.
  tavri::ms::MetaInformation peaks;
  peaks.setValue("SpectraType", "Peaks");
  storage_->setGlobalMetaInformation(peaks);
  auto dialog = makeDialog(ExportSpectraGroupDialog::METASPACE);
  EXPECT_EQ(dialog->findChild<StorageObjectComboBox*>("mzRangeBox")->getText(), "Use complete spectra");
  EXPECT_TRUE(dialog->findChild<QRadioButton*>("spectraInRowsCheckBox")->isHidden());
  EXPECT_FALSE(dialog->findChild<QRadioButton*>("positiveModeRadioButton")->isHidden());
}

TEST_F(ExportSpectraGroupDialogTest, MetaspaceStoresThePolarityItPreselected) {
  // 100 to 300 spans the three channels, so the export itself has data and the test can look at
  // the polarity alone.
  const auto range = storage_->addMzRange({{100, 300}}, tavri::ms::ObjectName("all"));
  auto dialog = makeDialog(ExportSpectraGroupDialog::METASPACE, range->getId());
  // The user touches neither radio button: the preselected choice is enough to be written into the
  // project's global meta information on export.
  EXPECT_TRUE(dialog->findChild<QRadioButton*>("negativeModeRadioButton")->isChecked());
  ScriptedPrompts prompts;
  prompts.answerFile(file("metaspace.imzML"));
  ok(*dialog);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(storage_->getGlobalMetaInformation().getValue("Polarity"), "Negative");
  // The .ibd takes its name from the chosen .imzML path.
  EXPECT_TRUE(QFile::exists(file("metaspace.ibd")));
}

}  // namespace
