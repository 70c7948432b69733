/*
 * Runs the file settings dialog on a model with a small project on disk and follows an interval
 * width from the model into the dialog and back. The model holds the full width, while the dialog
 * shows and edits half of it with a ± sign, so Save has to double what was typed. Each test sets a
 * width first and opens the dialog afterwards. The results are read from the model, from the
 * project's global meta information and from two counters of change signals, which reveal whether
 * a save caused a recomputation.
 */
#include "src/FileSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/SettingsDialogTesting.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::ms::Quantity;
using tavri::ms::QuantityUnit;
using tavri::test::clickButton;
using Mode = tavri::ms::pipeline::IntervalProcessingMode;

class FileSettingsDialogTest : public testing::Test {
protected:
  FileSettingsDialogTest() {
    // Five bins over 0.25: an average bin size of exactly 0.05.
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100, 100.0625, 100.125, 100.1875, 100.25},
                                                {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}}));
    // The groups are handed over from the storage that was just set, so this has to follow
    // setStorage().
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    // Counted directly: the signals' types are no meta types.
    QObject::connect(&model_, &TavriLabModel::intervalWidthChanged, [this] { ++widthChanges_; });
    // Both counters are connected after the project is loaded, so signals raised by loading are
    // not counted.
    QObject::connect(&model_, &TavriLabModel::intervalProcessingModeChanged, [this] { ++modeChanges_; });
  }
  // Width and mode go to the model in one call; tests that care only about the width get MEAN.
  void setWidth(const Quantity& width, Mode mode = Mode::MEAN) { model_.setIntervalWidthAndProcessingMode(width, mode); }
  // A missing child is recorded as a failure with its name, but the null pointer is still
  // returned, so a caller that goes on to use it will crash after the message.
  template <typename T>
  T* child(FileSettingsDialog& dialog, const char* name) {
    T* found = dialog.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void save(FileSettingsDialog& dialog) {
    clickButton(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Save));
  }
  // Fetches the information from the storage on each call, so a test sees what has been written up
  // to that moment.
  tavri::ms::MetaInformation global() {
    auto information = model_.getStorage()->getGlobalMetaInformation();
    information.setPath("");
    return information;
  }

  // Declared before the model so that it is destroyed after it: the folder with the project file
  // outlives the storage that uses the file.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  int widthChanges_ = 0;
  int modeChanges_ = 0;
};

TEST_F(FileSettingsDialogTest, ShowsTheHalfWidthAndSavesTheSameWidthWithoutRecomputingWithTheComment) {
  setWidth(Quantity(0.2, QuantityUnit::DALTON));
  tavri::ms::MetaInformation comment;
  comment.setValue("Comment", "Kidney");
  model_.getStorage()->setGlobalMetaInformation(comment);
  FileSettingsDialog dialog(model_);
  dialog.show();
  EXPECT_EQ(child<QComboBox>(dialog, "intervalWidthModeBox")->currentText(), "Da");
  EXPECT_EQ(child<QDoubleSpinBox>(dialog, "intervalWidthBox")->text(), QString::fromUtf8("± 0.100"));
  EXPECT_EQ(child<QComboBox>(dialog, "intervalModeBox")->currentText(), "Mean Value on Interval");
  // setWidth() above may already have raised the counters, so only the difference across the save
  // counts.
  const int widthsBefore = widthChanges_;
  const int modesBefore = modeChanges_;
  save(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(widthChanges_, widthsBefore);
  EXPECT_EQ(modeChanges_, modesBefore);
  EXPECT_TRUE(model_.getIntervalWidth() == Quantity(0.2, QuantityUnit::DALTON));
  EXPECT_EQ(global().getValue("Comment"), "Kidney");
  // The project stores the full width of 0.2, not the 0.1 shown in the box.
  EXPECT_EQ(global().getValue("IntervalWidth"), "0.2");
}

// One width as the model holds it, with the text the box shows for its half. The name becomes the
// end of the test's name, so it has to be unique and made of letters, digits or underscores.
struct ExactWidthCase {
  const char* name;
  double width;
  QuantityUnit unit;
  const char* shown;
};

class FileSettingsDialogExactWidth : public FileSettingsDialogTest,
                                     public testing::WithParamInterface<ExactWidthCase> {};

// The box rounds the half width to 3 decimals; saved unedited, the width stays exactly as it was.
TEST_P(FileSettingsDialogExactWidth, AnUneditedWidthIsSavedExactly) {
  const auto& c = GetParam();
  setWidth(Quantity(c.width, c.unit));
  FileSettingsDialog dialog(model_);
  dialog.show();
  EXPECT_EQ(child<QDoubleSpinBox>(dialog, "intervalWidthBox")->text(), QString::fromUtf8(c.shown));
  const int widthsBefore = widthChanges_;
  save(dialog);
  EXPECT_EQ(widthChanges_, widthsBefore);
  // Compared without tolerance on purpose: doubling the displayed text would turn a third into 2 ×
  // 0.167 = 0.334 and fail here.
  EXPECT_EQ(model_.getIntervalWidth().getValue(), c.width);
  EXPECT_EQ(model_.getIntervalWidth().getUnit(), c.unit);
}

// The halves are 0.0625, 0.000125 and 0.1666…, which three decimals show as 0.063, 0.000 and
// 0.167. None of them gives the original width when doubled, so each case fails if Save relies on
// the box's rounded value.
INSTANTIATE_TEST_SUITE_P(
    FileSettingsDialog, FileSettingsDialogExactWidth,
    testing::Values(ExactWidthCase{"EighthPercent", 0.125, QuantityUnit::PERCENT, "± 0.063"},  // was saved as 0.126
                    ExactWidthCase{"QuarterMilliDalton", 0.00025, QuantityUnit::DALTON, "± 0.000"},  // was saved as 0
                    ExactWidthCase{"ThirdPpm", 1.0 / 3.0, QuantityUnit::PPM, "± 0.167"}),
    [](const auto& info) { return std::string(info.param.name); });

// The typed 2.5 is a half width, so 5 ppm reaches the model and the project.
TEST_F(FileSettingsDialogTest, AnEditedWidthIsSavedDoubledInTheChosenUnit) {
  setWidth(Quantity(0.125, QuantityUnit::PERCENT));
  FileSettingsDialog dialog(model_);
  dialog.show();
  tavri::test::chooseInComboBox(child<QComboBox>(dialog, "intervalWidthModeBox"), "ppm");
  tavri::test::typeIntoSpinBox(child<QDoubleSpinBox>(dialog, "intervalWidthBox"), "2.5");
  tavri::test::chooseInComboBox(child<QComboBox>(dialog, "intervalModeBox"), "Maximal Value on Interval");
  const int widthsBefore = widthChanges_;
  save(dialog);
  // Unit and number were both edited, yet the model signals a single change, because nothing
  // reaches it before Save.
  EXPECT_EQ(widthChanges_, widthsBefore + 1);
  EXPECT_TRUE(model_.getIntervalWidth() == Quantity(5, QuantityUnit::PPM));
  EXPECT_EQ(model_.getIntervalProcessingMode(), Mode::MAXIMUM);
  EXPECT_EQ(global().getValue("IntervalWidth"), "5");
  // The unit is stored as a number in text form: "2" stands for ppm here, and "1" for dalton in
  // the cancel test below.
  EXPECT_EQ(global().getValue("IntervalWidthMode"), "2");
}

// Switching the unit keeps the number in the box and changes only its limit. From 100 Da the box
// shows 50; percent allows at most 10 and cuts it to 10; the wider limits of mDa and Da afterwards
// do not bring the 50 back.
TEST_F(FileSettingsDialogTest, TheUnitLimitsTheWidth) {
  setWidth(Quantity(100, QuantityUnit::DALTON));
  FileSettingsDialog dialog(model_);
  dialog.show();
  auto* box = child<QDoubleSpinBox>(dialog, "intervalWidthBox");
  auto* unit = child<QComboBox>(dialog, "intervalWidthModeBox");
  EXPECT_EQ(box->maximum(), 100);
  EXPECT_EQ(box->value(), 50);
  tavri::test::chooseInComboBox(unit, "%");
  EXPECT_EQ(box->maximum(), 10);
  EXPECT_EQ(box->value(), 10);
  tavri::test::chooseInComboBox(unit, "mDa");
  EXPECT_EQ(box->maximum(), 100000);
  tavri::test::chooseInComboBox(unit, "Da");
  EXPECT_EQ(box->maximum(), 100);
  save(dialog);
  // The clamped value is an edit: 2 × 10 Da.
  EXPECT_TRUE(model_.getIntervalWidth() == Quantity(20, QuantityUnit::DALTON));
}

// The reset fills in the project's average bin size as the half width: 0.25 / 5 = 0.05 in the box,
// which Save doubles to 0.1 Da. The unit and the mode change with it, whatever was set before.
TEST_F(FileSettingsDialogTest, ResetOffersTheAverageBinSizeInDaltonAndTheMaximum) {
  setWidth(Quantity(10, QuantityUnit::PPM), Mode::MEAN);
  FileSettingsDialog dialog(model_);
  dialog.show();
  const int widthsBefore = widthChanges_;
  clickButton(child<QPushButton>(dialog, "resetButton"));
  EXPECT_EQ(child<QComboBox>(dialog, "intervalWidthModeBox")->currentText(), "Da");
  EXPECT_EQ(child<QComboBox>(dialog, "intervalModeBox")->currentText(), "Maximal Value on Interval");
  EXPECT_EQ(child<QDoubleSpinBox>(dialog, "intervalWidthBox")->value(), 0.05);
  EXPECT_EQ(widthChanges_, widthsBefore);  // nothing before Save
  save(dialog);
  EXPECT_TRUE(model_.getIntervalWidth() == Quantity(0.1, QuantityUnit::DALTON));
  EXPECT_EQ(model_.getIntervalProcessingMode(), Mode::MAXIMUM);
}

// The comment has letters outside ASCII to check that its UTF-8 bytes survive storage and display.
TEST_F(FileSettingsDialogTest, ShowsTheProjectsCommentAndCancelWritesNothing) {
  setWidth(Quantity(0.2, QuantityUnit::DALTON));
  tavri::ms::MetaInformation comment;
  comment.setValue("Comment", u8"Niere, Färbung HE");
  model_.getStorage()->setGlobalMetaInformation(comment);
  FileSettingsDialog dialog(model_);
  dialog.show();
  auto* text = child<QPlainTextEdit>(dialog, "commentTextEdit");
  EXPECT_EQ(text->toPlainText(), QString::fromUtf8(u8"Niere, Färbung HE"));
  EXPECT_TRUE(text->isReadOnly());
  // Makes a real edit, so that the unchanged width below shows that Cancel discards it.
  tavri::test::chooseInComboBox(child<QComboBox>(dialog, "intervalWidthModeBox"), "%");
  clickButton(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(model_.getIntervalWidth() == Quantity(0.2, QuantityUnit::DALTON));
  EXPECT_EQ(global().getValue("IntervalWidthMode"), "1");
}

}  // namespace
