/*
 * Checks the text a selector shows for the chosen m/z range: its name followed by the number of
 * its intervals. The fixture fills the selector from the standard project, and the test goes
 * through the entries by mouse and once by id.
 */
#include "src/Modules/MzRangeSelector.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/src/Modules/ModuleTestProject.h"

namespace tavri::test {
namespace {

class MzRangeSelectorTest : public ModuleTestProject {
protected:
  void SetUp() override {
    ModuleTestProject::SetUp();
    const auto ranges = storage_->getMzRanges();
    selector_.setObjects(ms::StorageObjectPtrList(ranges.begin(), ranges.end()), nullptr);
    // Adds the entry without an object, which the test picks with an empty name and which reads "
    // < None >".
    selector_.addObject(nullptr);
    selector_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector_));
  }

  MzRangeSelector selector_;
};

// The count is the range's intervals: the peak list's 120 bins, none for the empty range; the
// threshold range keeps the bins of its three peaks.
TEST_F(MzRangeSelectorTest, ShowsTheNumberOfIntervalsBehindTheChosenName) {
  const std::vector<std::pair<QString, QString>> shown = {{"Peaks", "Peaks (120 m/z intervals)"},
                                                          {"Empty", "Empty (0 m/z intervals)"},
                                                          {"Six", "Six (6 m/z intervals)"},
                                                          {"Threshold", "Threshold (3 m/z intervals)"},
                                                          {"", " < None >"}};
  for (const auto& [name, text] : shown) {
    choose(selector_, name);
    EXPECT_EQ(selector_.getText(), text) << name.toStdString();
  }
  // The null entry is still chosen from the loop's last round, so the text has to change for this
  // to pass.
  selector_.setCurrentObjectById(peaks_->getId());
  EXPECT_EQ(selector_.getText(), "Peaks (120 m/z intervals)") << "also when chosen by id";
}

}  // namespace
}  // namespace tavri::test
