/*
 * Checks that an m/z range control and its MzRangeModel stay in step, using a project built in a
 * temporary folder. The tests pick a range through the control's combo box and then compare the
 * model with the child widgets, which are found by object name. Clicks and spin box edits have to
 * reach the model, and a threshold set on the model has to reach the spin box. The last test runs
 * the save dialog with a scripted answer and reads the new range back from the storage.
 */
#include "src/ModelControl/MzRangeControl.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Common/SlidableSpinBox.h"
#include "Storage/StorageObjectComboBox.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

/// A plain m/z range and a peak list with the values 2 to 12 over eleven positions.
class MzRangeControlTest : public testing::Test {
protected:
  // Positions 100 to 110 carry the values 2 to 12, so position p has the value p - 98. The model
  // needs its storage before ranges can be added through getStorage(), and the control is bound
  // last, when the ranges exist.
  void SetUp() override {
    std::vector<double> axis;
    std::vector<double> values;
    for (int i = 0; i <= 10; ++i) {
      axis.push_back(100 + i);
      values.push_back(2 + i);
    }
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), axis, {std::vector<float>(axis.size(), 1)}));
    auto positions = model_.getStorage()->addSamplePositions(tavri::ms::ObjectName("Axis"), axis);
    peaks_ = model_.getStorage()->addThresholdMzRange(*positions, values, tavri::ms::ObjectName("Peaks"), 4.5);
    // All values equal 5, so minimum and maximum coincide and the span of the values is zero.
    flat_ = model_.getStorage()->addThresholdMzRange(*positions, std::vector<double>(axis.size(), 5),
                                                     tavri::ms::ObjectName("Flat"), 5);
    plain_ = model_.getStorage()->addMzRange({tavri::ms::MzRange::Interval(100, 101)}, tavri::ms::ObjectName("Plain"));
    control_.setMzRangeModel(&model_.getMzRangeModel());
  }

  // Finds the widget by its object name, so renaming it in the control means changing the name
  // here too.
  SlidableSpinBox* spin() { return control_.findChild<SlidableSpinBox*>("thresholdSpinBox"); }
  QToolButton* button(const char* name) { return control_.findChild<QToolButton*>(name); }

  // Declared first so that it is destroyed last: the control and then the model go before the
  // folder that holds the project file.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  MzRangeControl control_;
  std::shared_ptr<tavri::ms::ThresholdMzRange> peaks_;
  std::shared_ptr<tavri::ms::ThresholdMzRange> flat_;
  std::shared_ptr<tavri::ms::MzRange> plain_;
};

TEST_F(MzRangeControlTest, ModeSwitchMirrorsTheThresholdInsideTheValues) {
  control_.getObjectComboBox()->setCurrentObject(peaks_);
  MzRangeModel& range = model_.getMzRangeModel();
  ASSERT_EQ(range.getMzRange(), peaks_);
  EXPECT_DOUBLE_EQ(spin()->minimum(), 2);
  EXPECT_DOUBLE_EQ(spin()->maximum(), 12);
  EXPECT_DOUBLE_EQ(spin()->singleStep(), 0.1);
  EXPECT_TRUE(button("thresholdModeButton")->isEnabled());
  EXPECT_EQ(range.getThresholdMode(), 1);
  EXPECT_DOUBLE_EQ(spin()->value(), 4.5);
  // Values 5 to 12 pass: neighbouring bins make one interval.
  EXPECT_EQ(spin()->suffix().toStdString(), " (1 Intervals)");
  EXPECT_EQ(control_.getToolTipText().toStdString(), "Number of selected m/z intervals: 1");

  button("thresholdModeButton")->click();
  EXPECT_EQ(range.getThresholdMode(), 0);
  // The mirrored threshold is minimum + maximum - threshold: 2 + 12 - 4.5 = 9.5.
  EXPECT_DOUBLE_EQ(range.getThreshold(), 9.5);
  EXPECT_DOUBLE_EQ(spin()->value(), 9.5);
  EXPECT_EQ(button("thresholdModeButton")->toolTip(), "Switch to values above threshold");
}

TEST_F(MzRangeControlTest, MirroringOverAnEmptyRangeKeepsTheThresholdAndSmallThresholdsSurvive) {
  control_.getObjectComboBox()->setCurrentObject(flat_);
  MzRangeModel& range = model_.getMzRangeModel();
  // With minimum and maximum both 5 the mirror gives 5 + 5 - 5 = 5, while a formula that divided
  // by the span would give 0 / 0, which is NaN.
  button("thresholdModeButton")->click();
  EXPECT_EQ(range.getThresholdMode(), 0);
  EXPECT_FALSE(std::isnan(range.getThreshold()));
  EXPECT_DOUBLE_EQ(range.getThreshold(), 5);

  control_.getObjectComboBox()->setCurrentObject(peaks_);
  // Three decimals have to survive in both directions; rounding to two would turn 2.001 and 2.003
  // both into 2.
  range.setThreshold(2.001);
  EXPECT_DOUBLE_EQ(spin()->value(), 2.001);
  spin()->setValue(2.003);
  EXPECT_DOUBLE_EQ(range.getThreshold(), 2.003);
}

TEST_F(MzRangeControlTest, NoRangeOrAPlainRangeDisablesThePeakListControls) {
  control_.getObjectComboBox()->setCurrentObject(plain_);
  EXPECT_FALSE(button("thresholdModeButton")->isEnabled());
  EXPECT_FALSE(button("saveAsMzRangeButton")->isEnabled());
  EXPECT_TRUE(button("createMzImagesButton")->isEnabled());
  control_.getObjectComboBox()->setCurrentObject(nullptr);
  EXPECT_EQ(model_.getMzRangeModel().getMzRange(), nullptr);
  EXPECT_TRUE(spin()->suffix().isEmpty());
  EXPECT_EQ(spin()->value(), 0);
  EXPECT_FALSE(button("createMzImagesButton")->isEnabled());
  EXPECT_FALSE(button("peakListDataButton")->isEnabled());
  EXPECT_TRUE(control_.getToolTipText().isEmpty());
}

TEST_F(MzRangeControlTest, SavingWritesThePassingIntervalsAndTheTool) {
  control_.getObjectComboBox()->setCurrentObject(peaks_);
  // Counted beforehand, so the test does not depend on how many ranges the project already lists.
  const std::size_t before = model_.getStorage()->getMzRanges().size();
  tavri::test::ScriptedPrompts prompts;
  // Queued before the click, because the dialog opens and closes while the click is being handled.
  prompts.answerDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save m/z intervals");
    // The name field is recognised by its placeholder text. The blanks around the name are
    // deliberate: the stored name has to come out trimmed, as "Saved".
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
      if (edit->placeholderText() == "Enter a name") edit->setText("  Saved ");
    }
    dialog.accept();
  });
  button("saveAsMzRangeButton")->click();
  const auto ranges = model_.getStorage()->getMzRanges();
  ASSERT_EQ(ranges.size(), before + 1);
  std::shared_ptr<tavri::ms::MzRange> saved;
  for (const auto& r : ranges) {
    if (r->getName().toString() == "Saved") saved = r;
  }
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->getMetaValue("Tool/Name"), "Manual m/z intervals");
  EXPECT_EQ(saved->getMetaValue("Tool/Input Data/mz intervals"), peaks_->getId());
  EXPECT_EQ(saved->getMetaValue("Tool/Parameters/Threshold"), "4.5");
  EXPECT_EQ(saved->getMetaValue("Tool/Parameters/Threshold Mode"), "Values above threshold");
}

}  // namespace
