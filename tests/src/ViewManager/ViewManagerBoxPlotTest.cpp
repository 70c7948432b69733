/*
 * Drives the box plot with real tab clicks, wheel turns and drags, and checks what a bookmark
 * stores of it and what a restore brings back. State goes from the view into the BoxplotWidget
 * group of a bookmark made by the central model, and back through restoreBookmark. The tests also
 * edit that group between saving and restoring, so a restored value can be told from one that was
 * never changed. The restore is checked both with the plot hidden, where it waits for the tab to
 * be shown, and with the plot in front, where it acts at once.
 */
#include "src/ViewManager/ViewManager.h"

#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gmock/gmock.h>

#include <string>

#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotGraphView.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotWidget.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/ViewManager/Views/BoxPlot/BoxplotTab.h"
#include "tests/support/LogCapture.h"

namespace {

using testing::Contains;
using testing::Not;

// The box plot as tab 3 among the VTK views, its state kept in bookmarks of the central model.
class ViewManagerBoxPlotTest : public tavri::test::BoxplotTab {
protected:
  // The cache is one instance shared by the whole process, so it is emptied before the base class
  // sets up, not after.
  void SetUp() override {
    ViewDataCache::instance().clear();
    BoxplotTab::SetUp();
  }
  bool withVtkViews() const override { return true; }

  // A failed ASSERT here leaves only this helper, not the calling test, which then goes on with
  // the wrong tab in front.
  void clickTab(int index) {
    QTabBar* bar = manager_.getTabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    ASSERT_EQ(manager_.getTabs()->currentIndex(), index);
  }
  std::string saved(const std::shared_ptr<tavri::ms::Bookmark>& bookmark, const std::string& key) {
    auto info = bookmark->getInfo();
    info.enterGroup("BoxplotWidget");
    return info.getValue(key);
  }
  // Edits one value as if the bookmark had been saved that way. The group entered is left before
  // setInfo, so the info is not handed back while still positioned inside it.
  void changeSaved(const std::shared_ptr<tavri::ms::Bookmark>& bookmark, const std::string& key, const std::string& value) {
    auto info = bookmark->getInfo();
    info.enterGroup("BoxplotWidget");
    info.setValue(key, value);
    info.setPath("");
    bookmark->setInfo(info);
  }
  int horizontal() const { return view().horizontalScrollBar()->value(); }
  int vertical() const { return view().verticalScrollBar()->value(); }
};

TEST_F(ViewManagerBoxPlotTest, ABookmarkKeepsThePlotsStateAndPictureAndRestoresItWhenTheTabIsShown) {
  showImage(100);
  showImage(300);
  for (const auto& region : {a_, b_, c_}) showRegion(region);
  showManager();
  EXPECT_EQ(manager_.getTabs()->tabText(ViewManager::BOX_PLOT), "Intensity Box Plot");
  clickTab(ViewManager::BOX_PLOT);
  ASSERT_EQ(plot().getRows().size(), 2u);
  const QPoint centre = view().viewport()->rect().center();
  // Zoom first, then pan: both scroll positions are read only after the last change, as they
  // depend on the scale.
  wheel(centre, 4);
  drag(Qt::RightButton, centre, centre + QPoint(-25, -15));
  const double zoom = view().transform().m11();
  const int h = horizontal();
  const int v = vertical();
  // Saved on another tab: the box plot keeps what it showed.
  clickTab(ViewManager::STACK_VIEW);
  const auto bookmark = model_.createBookmark("Box plot");
  ASSERT_NE(bookmark, nullptr);
  EXPECT_EQ(saved(bookmark, "imagesInRow_"), "true");
  // The zoom is stored as text with six significant digits, so 1.2345678 would be kept as 1.23457.
  EXPECT_EQ(saved(bookmark, "zoom"), QString::number(zoom, 'g', 6).toStdString());
  EXPECT_EQ(saved(bookmark, "h-scroll"), std::to_string(h));
  EXPECT_EQ(saved(bookmark, "v-scroll"), std::to_string(v));
  // Beside the views' pictures, one of the plot at the size of its copies.
  const QSize area = plot().getPictureArea().size();
  // Stays null unless a PNG of exactly the plot's picture size is found; the size is what tells it
  // from the other views' pictures.
  QImage picture;
  for (const auto& image : bookmark->getImages()) {
    const QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(image.bytes.data()),
                                            static_cast<int>(image.bytes.size()), "PNG");
    if (image.type == "png" && decoded.size() == area) picture = decoded;
  }
  ASSERT_FALSE(picture.isNull());
  keep(picture, "boxplot_bookmark");

  // The live plot still has images in rows, so a false after the restore can only come from the
  // bookmark.
  changeSaved(bookmark, "imagesInRow_", "false");
  model_.restoreBookmark(bookmark);
  // Hidden: nothing happens until the user looks.
  EXPECT_TRUE(plot().isImagesInRow());
  clickTab(ViewManager::BOX_PLOT);
  EXPECT_FALSE(plot().isImagesInRow());
  // Two images gave two rows; with the switch off, the three regions give three.
  EXPECT_EQ(plot().getRows().size(), 3u);
  // Compared with the rounded text, not with zoom itself, which has more digits than were saved.
  EXPECT_DOUBLE_EQ(view().transform().m11(), QString::number(zoom, 'g', 6).toDouble());
  EXPECT_DOUBLE_EQ(view().transform().m22(), QString::number(zoom, 'g', 6).toDouble());
}

TEST_F(ViewManagerBoxPlotTest, AnUnreadableZoomIsLoggedAndTheRestoreGoesOn) {
  showImage(100);
  showRegion(a_);
  showManager();
  clickTab(ViewManager::BOX_PLOT);
  const QPoint centre = view().viewport()->rect().center();
  wheel(centre, 4);
  drag(Qt::RightButton, centre, centre + QPoint(-25, -15));
  const double zoom = view().transform().m11();
  const auto bookmark = model_.createBookmark("Zoomed");
  ASSERT_NE(bookmark, nullptr);
  click("actionResetZoom");
  const double fitted = view().transform().m11();
  // If the fitted scale equalled the zoomed one, the restore below would prove nothing.
  ASSERT_NE(fitted, zoom);
  model_.restoreBookmark(bookmark);
  // Rounding to six significant digits shifts a value by at most 5e-6 of itself, which is within
  // this tolerance.
  EXPECT_NEAR(view().transform().m11(), zoom, 1e-5 * zoom);
  EXPECT_EQ(std::to_string(horizontal()), saved(bookmark, "h-scroll"));
  EXPECT_EQ(std::to_string(vertical()), saved(bookmark, "v-scroll"));

  changeSaved(bookmark, "zoom", "four");
  // Created after the first restore, so that only the messages of the one with the bad zoom are
  // looked at.
  tavri::test::LogCapture log;
  model_.restoreBookmark(bookmark);
  const auto warnings = log.messages("BoxplotWidget");
  EXPECT_THAT(warnings, Contains("Cannot restore zoom parameter from Bookmark"));
  // The scroll bars are still restored, within what the fitted plot can scroll.
  EXPECT_THAT(warnings, Not(Contains("Cannot restore h-scroll parameter from Bookmark")));
  EXPECT_THAT(warnings, Not(Contains("Cannot restore v-scroll parameter from Bookmark")));
  // The plot was at the restored zoom before this, so an unreadable value ends in the fitted
  // scale, not in the scale last shown.
  EXPECT_DOUBLE_EQ(view().transform().m11(), fitted);
}

}  // namespace
