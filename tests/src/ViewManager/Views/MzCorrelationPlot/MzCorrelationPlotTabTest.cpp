// The m/z correlation tab as the view manager places it, with bookmarks made and restored
// through the central model.
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/ViewManager/ViewManager.h"
#include "src/ViewManager/Views/MzCorrelationPlot/MzCorrelationPlot.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"
#include "tests/src/VtkExtensions/Plots/PlotTestProject.h"

namespace {

class MzCorrelationPlotTabTest : public tavri::test::PlotTestProject {
protected:
  void SetUp() override {
    PlotTestProject::SetUp();
    showImage(400);
    showImage(500);
    manager_.setup(&model_, false);
    tavri::test::showAndExpose(manager_);
    QTabBar* tabs = manager_.getTabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(ViewManager::MZ_CORRELATION_PLOT).center());
    ASSERT_EQ(manager_.getTabs()->currentIndex(), ViewManager::MZ_CORRELATION_PLOT);
  }

  MzCorrelationPlot& plot() { return *manager_.getMzCorrelationPlot(); }
  QComboBox& choice(const char* name) { return *plot().findChild<QComboBox*>(name); }
  QAction* action(const char* name) { return plot().findChild<QAction*>(name); }
  void click(const char* name) { tavri::test::clickInToolBar(*plot().findChild<QToolBar*>("toolBar"), action(name)); }

  static std::vector<std::string> plotKeys(const tavri::ms::Bookmark& bookmark) {
    std::vector<std::string> keys;
    const tavri::ms::MetaInformation info = bookmark.getInfo();
    for (const auto& [key, value] : info.getValues()) {
      if (key.rfind("MzCorrelationPlot/", 0) == 0) keys.push_back(key.substr(18));
    }
    return keys;
  }

  // The pictures in the bookmark of the plot's size.
  int picturesOfThePlot(const tavri::ms::Bookmark& bookmark) {
    int count = 0;
    for (const auto& image : bookmark.getImages()) {
      const QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(image.bytes.data()),
                                              static_cast<int>(image.bytes.size()), "PNG");
      if (image.type == "png" && decoded.size() == plot().size()) ++count;
    }
    return count;
  }

  ViewManager manager_;
};

TEST_F(MzCorrelationPlotTabTest, TheBookmarkKeepsChoicesSwitchesRangesAndAPicture) {
  tavri::test::chooseWithKeys(choice("yImageChoice"), 1);
  tavri::test::chooseWithKeys(choice("ellipseChoice"), 2);
  click("actionShow_Histograms");
  click("actionEncode_marker_by_region_color");
  tavri::test::keepPicture(manager_.grab().toImage(), "MzCorrelationPlotTab");
  const auto bookmark = model_.createBookmark("Histograms");
  using testing::UnorderedElementsAreArray;
  const std::vector<std::string> ranges{"xMin", "xMax", "yMin", "yMax"};
  std::vector<std::string> expected{"MzBox1Index", "MzBox2Index", "ShowHistograms", "RestrictToRegion",
                                    "ColorByRegion", "VarianceEllipses"};
  for (const char* group : {"ScatterPlot2D/", "Mz1/HistogramPlot/", "Mz2/HistogramPlot/"}) {
    for (const auto& key : ranges) expected.push_back(group + key);
  }
  EXPECT_THAT(plotKeys(*bookmark), UnorderedElementsAreArray(expected));
  const tavri::ms::MetaInformation info = bookmark->getInfo();
  EXPECT_EQ(info.getValue("MzCorrelationPlot/MzBox1Index"), "0");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/MzBox2Index"), "1");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/ShowHistograms"), "true");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/RestrictToRegion"), "false");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/ColorByRegion"), "true");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/VarianceEllipses"), "2");
  EXPECT_EQ(picturesOfThePlot(*bookmark), 1);

  click("actionShow_Histograms");
  const auto plain = model_.createBookmark("Plain");
  for (const auto& key : plotKeys(*plain)) {
    EXPECT_NE(key.rfind("Mz1/", 0), 0u) << key;
    EXPECT_NE(key.rfind("Mz2/", 0), 0u) << key;
  }
  EXPECT_EQ(plain->getInfo().getValue("MzCorrelationPlot/ShowHistograms"), "false");

  // Restored: the choices and switches come back.
  tavri::test::chooseWithKeys(choice("ellipseChoice"), 0);
  model_.restoreBookmark(bookmark);
  settle();
  EXPECT_EQ(choice("yImageChoice").currentIndex(), 1);
  EXPECT_EQ(choice("ellipseChoice").currentIndex(), 2);
  EXPECT_TRUE(action("actionShow_Histograms")->isChecked());
  EXPECT_TRUE(action("actionEncode_marker_by_region_color")->isChecked());
  EXPECT_FALSE(action("actionOnly_use_visible_regions")->isChecked());
}

TEST_F(MzCorrelationPlotTabTest, ABookmarkWithoutEllipsesRestoresNone) {
  tavri::test::chooseWithKeys(choice("ellipseChoice"), 3);
  // As an older bookmark holds it: the same without the key.
  tavri::ms::MetaInformation info = model_.createBookmark("Ellipses")->getInfo();
  info.removeValue("MzCorrelationPlot/VarianceEllipses");
  const auto bookmark = model_.getStorage()->addBookmark(tavri::ms::ObjectName("Older"), info, {});
  ASSERT_FALSE(bookmark->getInfo().getValues().count("MzCorrelationPlot/VarianceEllipses"));
  model_.restoreBookmark(bookmark);
  settle();
  EXPECT_EQ(choice("ellipseChoice").currentIndex(), 0);
  EXPECT_EQ(choice("ellipseChoice").currentText(), "No error ellipse");
}

}  // namespace
