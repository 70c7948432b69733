// The ROC tab as the view manager places it, with bookmarks made and restored through the
// central model.
#include <QComboBox>
#include <QImage>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/ViewManager/ViewManager.h"
#include "src/ViewManager/Views/RocPlot/RocPlot.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"
#include "tests/src/VtkExtensions/Plots/PlotTestProject.h"

namespace {

class RocPlotTabTest : public tavri::test::PlotTestProject {
protected:
  void SetUp() override {
    // Comes first so that the base fixture is ready before the manager is given its model.
    PlotTestProject::SetUp();
    manager_.setup(&model_, false);
    tavri::test::showAndExpose(manager_);
  }

  void openTab() {
    QTabBar* tabs = manager_.getTabs()->tabBar();
    // ROC_PLOT serves both as tab bar index and as the tab widget's current index, so the enum's
    // values must follow the order of the tabs.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(ViewManager::ROC_PLOT).center());
    ASSERT_EQ(manager_.getTabs()->currentIndex(), ViewManager::ROC_PLOT);
    ASSERT_TRUE(plot().isVisible() && plot().height() > 0);
  }
  RocPlot& plot() { return *manager_.getRocPlot(); }
  QComboBox& box(int which) { return *plot().findChild<QComboBox*>(which == 1 ? "regionBox1" : "regionBox2"); }
  // Page 0 of the stack holds the plot; another page means the hint is showing.
  bool plotShown() { return plot().findChild<QStackedWidget*>("stackedWidget")->currentIndex() == 0; }

  static bool hasRocGroup(const tavri::ms::Bookmark& bookmark) {
    const tavri::ms::MetaInformation info = bookmark.getInfo();
    for (const auto& [key, value] : info.getValues()) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test:
      // "RocPlot/Region1ID" matches, "Views/ActiveTab" does not.
      if (key.rfind("RocPlot/", 0) == 0) return true;
    }
    return false;
  }

  ViewManager manager_;
};

TEST_F(RocPlotTabTest, ABookmarkOfTheHintPageHoldsNoRocPlotGroup) {
  showImage(100);
  showRegion(a_);
  openTab();
  // A single region gives no pair to compare, so the hint page is up when the bookmark is made.
  // The active tab is still recorded.
  ASSERT_FALSE(plotShown());
  const auto bookmark = model_.createBookmark("Hint");
  ASSERT_NE(bookmark, nullptr);
  EXPECT_FALSE(hasRocGroup(*bookmark));
  EXPECT_EQ(bookmark->getInfo().getValue("Views/ActiveTab"), "RocPlotTab");
}

TEST_F(RocPlotTabTest, ABookmarkWithACurveKeepsTheRangesTheRegionsAndAPictureAndRestoresThem) {
  showImage(100);
  showRegion(a_);
  showRegion(b_);
  openTab();
  ASSERT_TRUE(plotShown());
  tavri::test::keepPicture(manager_.grab().toImage(), "RocPlotTab");
  // Runs at once: choosing index 0 sets A against itself, which gives no curve, and the bookmark
  // made then serves as baseline for the picture count. Going back to index 1 restores A against B
  // before the real bookmark is made.
  const auto withoutCurve = [&] {
    tavri::test::chooseWithKeys(box(2), 0);
    auto hint = model_.createBookmark("Hint");
    tavri::test::chooseWithKeys(box(2), 1);
    return hint;
  }();
  const auto bookmark = model_.createBookmark("Curve");
  const tavri::ms::MetaInformation info = bookmark->getInfo();
  for (const char* key : {"RocPlot/LinePlot2D/xMin", "RocPlot/LinePlot2D/xMax", "RocPlot/LinePlot2D/yMin",
                          "RocPlot/LinePlot2D/yMax"}) {
    EXPECT_TRUE(info.getValues().count(key)) << key;
  }
  // The region models' own names, as the region list saved them.
  EXPECT_EQ(info.getValue("RocPlot/Region1ID"), model_.getRegions().at(0)->ModelsBase::getName());
  EXPECT_EQ(info.getValue("RocPlot/Region2ID"), model_.getRegions().at(1)->ModelsBase::getName());
  EXPECT_EQ(bookmark->getImages().size(), withoutCurve->getImages().size() + 1) << "the chart's picture";

  // Swaps the pair to B against A, so both boxes differ from the bookmark and the checks below can
  // pass only if restoring sets them back.
  tavri::test::chooseWithKeys(box(1), 1);
  tavri::test::chooseWithKeys(box(2), 0);
  ASSERT_EQ(box(1).currentText(), "B");
  model_.restoreBookmark(bookmark);
  settle();
  EXPECT_EQ(box(1).currentText(), "A");
  EXPECT_EQ(box(2).currentText(), "B");
  EXPECT_TRUE(plotShown());
}

}  // namespace
