/*
 * Drives the class pages of the pipeline dialog with simulated clicks and keys, and checks how the
 * training classes carry over to validation and when OK is refused. Tests that need classes begin
 * with fillTraining, which shows the dialog, types a result name and checks regions class by
 * class; they then turn pages and read the widgets, expect a refusal or schedule a task.
 * Validation takes over the training classes when its page is opened and not at each edit, so the
 * order of the page clicks is part of what is tested.
 */
#include "src/Modules/ClassificationTabWidget.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ModuleClassificationPipeline.h"
#include "tests/src/Modules/ClassModuleTestProject.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

// The pipeline dialog's "Data": the class tabs of training, validation and classification.
class ClassificationTabWidgetTest : public ClassModuleTestProject {
protected:
  // Looks the widget up anew at each call and expects it visible, so the dialog must be shown
  // first.
  ClassificationTabWidget& tabs() {
    auto* tabs = dialog_.findChild<ClassificationTabWidget*>();
    EXPECT_TRUE(tabs && tabs->isVisible());
    return *tabs;
  }
  void clickPage(int index) {
    QTabBar* bar = tabs().tabBar();
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    ASSERT_EQ(tabs().currentIndex(), index);
  }
  ClassCreationTabWidget& training() { return tabs().getTrainingClasses(); }
  ClassCreationTabWidget& validation() { return tabs().getValidationClasses(); }
  // Regions go to classes by position: {{"L1"}, {"R1"}} checks L1 in Class 1 and R1 in Class 2.
  void fillTraining(const std::vector<std::vector<QString>>& regions) {
    show(dialog_);
    typeResultName(dialog_, "pipeline");
    clickPage(0);
    for (std::size_t i = 0; i < regions.size(); ++i) {
      // Only a class that is not there yet needs the click: with 2 classes, i = 2 clicks tab 2,
      // the "+" behind them.
      if (static_cast<int>(i) >= training().getNumberOfClasses()) clickTab(training(), static_cast<int>(i));
      checkInClass(training(), static_cast<int>(i), regions[i]);
    }
  }

  ModuleClassificationPipeline dialog_{&model_, nullptr};
};

TEST_F(ClassificationTabWidgetTest, ValidationClassesFollowTheTrainingClasses) {
  fillTraining({{"L1"}, {"R1"}, {"S"}});
  EXPECT_EQ(tabTitles(training()), QStringList({"Class 1", "Class 2", "Class 3", "+"}));
  EXPECT_EQ(tabs().tabText(0), "Training");
  EXPECT_EQ(tabs().tabText(1), "Validation");
  EXPECT_EQ(tabs().tabText(2), "Classification");
  clickPage(1);
  EXPECT_EQ(tabTitles(validation()), QStringList({"Class 1", "Class 2", "Class 3"}));
  // The class name is the region checked in training, while the tab keeps its numbered title
  // "Class 3".
  EXPECT_EQ(validation().getClassName(2), "S");
  EXPECT_EQ(validation().getClassColor(2), "#00aa00");
  EXPECT_EQ(validation().getClassName(0), "L1");
  EXPECT_TRUE(validation().isEnabled());
  EXPECT_FALSE(validation().widget(0)->findChild<QLineEdit*>("classNameLineEdit")->isEnabled());
  clickPage(0);
  QWidget* close = training().tabBar()->tabButton(2, QTabBar::RightSide);
  ASSERT_TRUE(close && close->isVisible());
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(tabTitles(validation()), QStringList({"Class 1", "Class 2", "Class 3"})) << "the training tab changes none";
  clickPage(1);
  EXPECT_EQ(tabTitles(validation()), QStringList({"Class 1", "Class 2"}));
}

TEST_F(ClassificationTabWidgetTest, WithoutTrainingRegionsValidationAndClassificationAreDisabled) {
  fillTraining({{"L1"}});
  clickPage(1);
  // Only Class 1 has regions so far, which leaves both later pages disabled; R1 in Class 2 then
  // enables the classification tree.
  EXPECT_FALSE(validation().isEnabled());
  clickPage(2);
  EXPECT_FALSE(tabs().getClassificationTree().isEnabled());
  clickPage(0);
  checkInClass(training(), 1, {"R1"});
  clickPage(2);
  EXPECT_TRUE(tabs().getClassificationTree().isEnabled());
}

TEST_F(ClassificationTabWidgetTest, AnUnnamedFirstClassIsRefusedBeforeItsRegions) {
  show(dialog_);
  typeResultName(dialog_, "pipeline");
  expectRefusal(dialog_, "Class 1 has no name");
}

TEST_F(ClassificationTabWidgetTest, ANamedClassWithoutRegionsIsRefused) {
  fillTraining({{"L1"}});
  clickTab(training(), 1);
  QTest::keyClicks(training().widget(1)->findChild<QLineEdit*>("classNameLineEdit"), "Right");
  expectRefusal(dialog_, "Class 2 has no training data");
}

TEST_F(ClassificationTabWidgetTest, ValidationRegionsForSomeClassesOnlyAreRefused) {
  fillTraining({{"L1"}, {"R1"}});
  clickPage(1);
  checkInClass(validation(), 0, {"L2"});
  // OK is pressed from the training page, so index 1 afterwards proves that the refusal itself
  // turned the page.
  clickPage(0);
  expectRefusal(dialog_, "Select validation regions for each Class");
  EXPECT_EQ(tabs().currentIndex(), 1) << "the validation tab shows";
}

// Validation is optional as a whole: no regions at all pass, while regions for one class of two do
// not.
TEST_F(ClassificationTabWidgetTest, NoValidationRegionsPass) {
  fillTraining({{"L1"}, {"R1"}});
  closeGate();
  EXPECT_NE(schedule(dialog_), nullptr);
  EXPECT_THAT(prompts_.asked(), IsEmpty());
}

}  // namespace
}  // namespace tavri::test
