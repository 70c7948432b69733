#include "src/ViewManager/Views/BoxPlot/Box.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "src/ViewManager/Views/BoxPlot/BoxRow.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotEntry.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotGraphView.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotWidget.h"
#include "src/ViewManager/Views/BoxPlot/CloudParticle.h"
#include "tests/src/ViewManager/Views/BoxPlot/BoxplotTab.h"

namespace {

using testing::ElementsAre;

class BoxplotItemsTest : public tavri::test::BoxplotTab {
protected:
  // The colour a dot of this colour and opacity leaves on the white viewport.
  static QColor overWhite(const char* name, int alpha) {
    const QColor color(name);
    const auto blend = [alpha](int channel) { return qRound(255 + (channel - 255) * alpha / 255.0); };
    return QColor(blend(color.red()), blend(color.green()), blend(color.blue()));
  }
  static bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
  }
  static std::string text(const QColor& color) { return color.name().toStdString(); }
  QPointF scale() const { return {view().transform().m11(), view().transform().m22()}; }
};

TEST_F(BoxplotItemsTest, AWhiskerAtItsQuartileIsHiddenButItsCapStays) {
  showImage(200);
  showRegion(five_);
  showManager();
  // Five: 1, 2, 3, 4, 100. The quantiles 0.25 and 0.75 take positions 1 and 3, the quartiles themselves.
  model_.setQuantiles(0.25, 0.75);
  const Box& box = *boxes(0).at(0);
  EXPECT_FALSE(box.getLowerWhisker()->isVisible());
  EXPECT_FALSE(box.getUpperWhisker()->isVisible());
  EXPECT_TRUE(box.getLowerCap()->isVisible());
  EXPECT_EQ(box.getLowerCap()->line().y1(), 2);
  EXPECT_EQ(box.getUpperCap()->line().y1(), 4);
  // The lower quantile 0.05 takes position 0: the whisker runs from 1 up to the quartile 2.
  model_.setQuantiles(0.05, 0.75);
  const Box& again = *boxes(0).at(0);
  EXPECT_TRUE(again.getLowerWhisker()->isVisible());
  EXPECT_EQ(again.getLowerWhisker()->line(), QLineF(again.getWidth() / 2, 1, again.getWidth() / 2, 2));
  EXPECT_EQ(again.getRectangle()->rect(), QRectF(0, 2, again.getWidth(), 2));
}

TEST_F(BoxplotItemsTest, ASinglePointIsAFlatBoxWithoutWhiskers) {
  showImage(100);
  showRegion(a_);
  showRegion(one_);
  showManager();
  const Box& box = *boxes(0).at(1);
  EXPECT_EQ(box.getEntry()->getRegionName(), "One");
  EXPECT_EQ(box.getRectangle()->rect().height(), 0);
  EXPECT_EQ(box.getRectangle()->rect().y(), 58);
  EXPECT_FALSE(box.getLowerWhisker()->isVisible());
  EXPECT_FALSE(box.getUpperWhisker()->isVisible());
  EXPECT_EQ(box.getEntry()->getInsidePoints().size(), 1u);
  EXPECT_TRUE(particles(box).empty());
  // Both boxes share the row's width, a twelfth of its range: A's spots hold 1 ... 95.
  EXPECT_DOUBLE_EQ(box.getWidth(), 94.0 / 12);
  EXPECT_DOUBLE_EQ(boxes(0).at(0)->getWidth(), 94.0 / 12);
}

TEST_F(BoxplotItemsTest, TheCloudStandsStillAndLeavesTheProgramsRandomNumbersAlone) {
  showImage(100);
  showRegion(a_);
  showRegion(b_);
  showManager();
  const QImage first = screen();
  view().viewport()->repaint();
  EXPECT_EQ(screen(), first);
  // Each device makes the cloud anew, with the same jitter each time.
  std::srand(42);
  const int expected = std::rand();
  std::srand(42);
  click("actionCopyToClipboard");
  const QImage copy = QApplication::clipboard()->image();
  EXPECT_EQ(std::rand(), expected);
  EXPECT_EQ(screen(), first);
  click("actionCopyToClipboard");
  EXPECT_EQ(QApplication::clipboard()->image(), copy);
}

TEST_F(BoxplotItemsTest, AParticleNamesItsSpectrumCountedFromOne) {
  showImage(200);
  showRegion(five_);
  showManager();
  model_.setQuantiles(0.25, 0.75);
  // Outside the values 2 and 4: spot 0 (1) and spot 4 (100).
  const auto outside = particles(*boxes(0).at(0));
  ASSERT_EQ(outside.size(), 2u);
  EXPECT_EQ(outside[0]->getSpot(), 0u);
  const QPoint at = onScreen(*outside[0]);
  QHelpEvent help(QEvent::ToolTip, at, view().viewport()->mapToGlobal(at));
  QApplication::sendEvent(view().viewport(), &help);
  EXPECT_EQ(QToolTip::text(), "Spectrum index: 1");
  QToolTip::hideText();
}

TEST_F(BoxplotItemsTest, TheWheelZoomsInStepsThatUndoEachOther) {
  showImage(100);
  showRegion(a_);
  showManager();
  const QPointF before = scale();
  const QPoint centre = view().viewport()->rect().center();
  wheel(centre, 1);
  EXPECT_NEAR(scale().x(), before.x() * 1.15, 1e-9 * before.x());
  EXPECT_NEAR(scale().y(), before.y() * 1.15, 1e-9 * before.y());
  wheel(centre, 2);
  wheel(centre, -3);
  EXPECT_NEAR(scale().x(), before.x(), 1e-9 * before.x());
  EXPECT_NEAR(scale().y(), before.y(), 1e-9 * before.y());
}

TEST_F(BoxplotItemsTest, ARightDragScrollsAndKeepsTheSelection) {
  showImage(200);
  for (const auto& region : {five_, a_, b_, c_}) showRegion(region);
  showManager();
  model_.setQuantiles(0.25, 0.75);
  const auto outside = particles(*boxes(0).at(0));
  ASSERT_EQ(outside.size(), 2u);
  wheel(onScreen(*outside[1]), 10);
  // A click on the dot selects it.
  QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, onScreen(*outside[1]));
  ASSERT_TRUE(outside[1]->isSelected());
  QScrollBar* horizontal = view().horizontalScrollBar();
  QScrollBar* vertical = view().verticalScrollBar();
  ASSERT_GT(horizontal->maximum() - horizontal->minimum(), 60);
  ASSERT_GT(vertical->maximum() - vertical->minimum(), 60);
  // Room to scroll either way.
  horizontal->setValue((horizontal->minimum() + horizontal->maximum()) / 2);
  vertical->setValue((vertical->minimum() + vertical->maximum()) / 2);
  const int x = horizontal->value();
  const int y = vertical->value();
  const QPoint from = view().viewport()->rect().center();
  drag(Qt::RightButton, from, from + QPoint(-30, -20));
  EXPECT_EQ(horizontal->value(), x + 30);
  EXPECT_EQ(vertical->value(), y + 20);
  EXPECT_TRUE(outside[1]->isSelected());
  EXPECT_FALSE(outside[0]->isSelected());
  // The middle button pans as well.
  drag(Qt::MiddleButton, from, from + QPoint(10, 0));
  EXPECT_EQ(horizontal->value(), x + 20);
}

TEST_F(BoxplotItemsTest, TheDotsShowTheirColoursWhereTheUserLooks) {
  showImage(100);
  showRegion(a_);
  showRegion(one_);
  showManager();
  // One's single point, 58, stands alone inside its cloud; the wheel brings it close.
  const Box& one = *boxes(0).at(1);
  const QPointF dotCentre = one.mapToScene(QPointF(2.15 * one.getWidth(), 58));
  wheel(view().mapFromScene(dotCentre), 10);
  const QImage shown = screen();
  keep(shown, "boxplot_dots");
  // The most covered pixel of the cloud's strip at the point's height is a dot's middle.
  const QRect strip = view().mapFromScene(one.mapToScene(QRectF(1.4 * one.getWidth(), 57.5, 1.5 * one.getWidth(), 1)))
                          .boundingRect() & shown.rect();
  ASSERT_FALSE(strip.isEmpty());
  QColor darkest(Qt::white);
  for (int y = strip.top(); y <= strip.bottom(); ++y) {
    for (int x = strip.left(); x <= strip.right(); ++x) {
      if (shown.pixelColor(x, y).red() < darkest.red()) darkest = shown.pixelColor(x, y);
    }
  }
  EXPECT_PRED2(near, darkest, overWhite("#1e90ff", 40)) << text(darkest);

  // A holds r·10 + 1 ... r·10 + 5 for the rows r; the quantiles 0.05 and 0.95 take positions
  // ⌊49 · 0.05⌋ = 2 and 46 of them, 3 and 92: the lowest particle is spot 0 with 1.
  click("actionResetZoom");
  const auto outside = particles(*boxes(0).at(0));
  ASSERT_FALSE(outside.empty());
  CloudParticle& particle = *outside.front();
  wheel(onScreen(particle), 10);
  // A little off the middle: the lowest grid line may run through it.
  const QPoint probe = onScreen(particle) + QPoint(0, -3);
  ASSERT_TRUE(view().viewport()->rect().contains(probe));
  EXPECT_EQ(particle.getSpot(), 0u);
  EXPECT_PRED2(near, screen().pixelColor(probe), overWhite("#f08080", 120)) << text(screen().pixelColor(probe));
  QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, onScreen(particle));
  ASSERT_TRUE(particle.isSelected());
  EXPECT_PRED2(near, screen().pixelColor(probe), QColor("#ff6347")) << text(screen().pixelColor(probe));
}

}  // namespace
