/*
 * Drives three kinds of plot item, an interval selection, a filled box and a proxy that redraws
 * another item at a new scale, and compares what they report and draw with fixed values. Geometry
 * is checked as DataRect(x, y, width, height) in data units. Drawing is checked by painting into a
 * QImage, either directly through a hand-made transform or through a whole Plotter, and then
 * reading single pixels. A QSignalSpy on itemChanged counts how often a change is announced. Pixel
 * positions in the expectations follow from the transforms and plot sizes set here, so both must
 * be changed together.
 */
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <boost/numeric/interval.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Plotter/BoxItem.h"
#include "Plotter/Plotter.h"
#include "Plotter/ScaledProxyItem.h"
#include "Plotter/SelectionItem.h"
#include "Plotter/Spectrum.h"
#include "tests/Plotter/PlotTestSupport.h"

namespace {

using plottest::vec;
using Interval = SelectionItem::Interval;
using Bounds = std::vector<std::pair<double, double>>;

// Keeps the item's own order and does not sort, so a comparison with the result pins the order of
// the intervals as well as their bounds.
Bounds boundsOf(const SelectionItem& item) {
  Bounds result;
  for (const Interval& i : item.getIntervals()) result.emplace_back(i.lower(), i.upper());
  return result;
}

SelectionItem::Intervals intervalsOf(const Bounds& bounds) {
  SelectionItem::Intervals result;
  for (const auto& [lower, upper] : bounds) result.emplace_back(lower, upper);
  return result;
}

// One row of the table: the list before, the interval added, the list expected after, and how many
// itemChanged signals that one addition may send.
struct AddCase {
  const char* name;
  Bounds before;
  std::pair<double, double> added;
  Bounds after;
  int signals;
};

class SelectionAddInterval : public testing::TestWithParam<AddCase> {};

TEST_P(SelectionAddInterval, ReplacesContainedAndKeepsOverlapping) {
  SelectionItem selection(nullptr);
  selection.setIntervals(intervalsOf(GetParam().before));
  // Attached after the starting list is set, so the signal of setIntervals is not counted.
  QSignalSpy spy(&selection, &PlotItem::itemChanged);
  selection.addInterval(Interval(GetParam().added.first, GetParam().added.second));
  EXPECT_EQ(boundsOf(selection), GetParam().after);
  EXPECT_EQ(spy.count(), GetParam().signals);
}

// An interval inside the new one is dropped (120..150 in 100..200), a new one inside an existing
// one is ignored without a signal, and a partial overlap such as 100..200 with 150..250 leaves
// both unmerged.
INSTANTIATE_TEST_SUITE_P(
    Selection, SelectionAddInterval,
    testing::Values(AddCase{"WiderRemovesInner", {{120, 150}}, {100, 200}, {{100, 200}}, 1},
                    AddCase{"InnerChangesNothing", {{100, 200}}, {120, 150}, {{100, 200}}, 0},
                    AddCase{"OverlappingKeepsBoth", {{100, 200}}, {150, 250}, {{100, 200}, {150, 250}}, 1},
                    // A container anywhere in the list stops the whole addition.
                    AddCase{"ContainerAfterContainedChangesNothing", {{120, 150}, {0, 500}}, {100, 200},
                            {{120, 150}, {0, 500}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectionItem, SetOperationsFollowTheGivenOrder) {
  SelectionItem selection(nullptr);
  selection.setIntervals(intervalsOf({{100, 200}, {300, 400}, {500, 600}}));
  // Unlike addInterval, this replaces whatever it overlaps: 180..320 touches 100..200 and
  // 300..400, so both go whole instead of merging to 100..400, and the new interval is appended
  // after 500..600.
  selection.addIntervals(intervalsOf({{180, 320}}));
  EXPECT_EQ(boundsOf(selection), (Bounds{{500, 600}, {180, 320}}));

  selection.setIntervals(intervalsOf({{100, 200}, {300, 400}}));
  // Each interval is cut to the given one: 100..200 becomes 150..200 and 300..400 becomes
  // 300..350.
  selection.intersectWith(intervalsOf({{150, 350}}));
  EXPECT_EQ(boundsOf(selection), (Bounds{{150, 200}, {300, 350}}));

  selection.setIntervals(intervalsOf({{100, 200}, {140, 160}, {300, 400}}));
  // 150 lies in both 100..200 and 140..160, so both are removed, not just the first match.
  selection.removeIntervalsAt(150);
  EXPECT_EQ(boundsOf(selection), (Bounds{{300, 400}}));

  selection.setIntervals(intervalsOf({{100, 200}, {300, 400}}));
  // A partial overlap is enough to remove an interval whole: 350..360 takes out all of 300..400.
  selection.removeOverlapping(intervalsOf({{350, 360}}));
  EXPECT_EQ(boundsOf(selection), (Bounds{{100, 200}}));
}

TEST(SelectionItem, AddIntervalsSignalsOnce) {
  SelectionItem selection(nullptr);
  selection.setIntervals(intervalsOf({{100, 200}, {300, 400}}));
  QSignalSpy spy(&selection, &PlotItem::itemChanged);
  // Two intervals are dropped and one is added, yet listeners hear of it once. The list is then
  // already {180..320}, so the two setIntervals calls below change nothing and stay silent.
  selection.addIntervals(intervalsOf({{180, 320}}));
  EXPECT_EQ(spy.count(), 1);
  selection.setIntervals(intervalsOf({{180, 320}}));
  selection.setIntervals(intervalsOf({{180, 320}}));
  EXPECT_EQ(spy.count(), 1);
}

TEST(SelectionItem, ShiftStepsToTheNeighbouringWindow) {
  SelectionItem selection(nullptr);
  selection.setIntervals(intervalsOf({{100, 110}, {120, 130}}));  // hull width 30
  // The step is the width of the hull, 130 - 100 = 30, added to every bound, so widths and gaps
  // are kept. The two steps left then go from 130 through 100 to 70.
  selection.shiftRight();
  EXPECT_EQ(boundsOf(selection), (Bounds{{130, 140}, {150, 160}}));
  selection.shiftLeft();
  selection.shiftLeft();
  EXPECT_EQ(boundsOf(selection), (Bounds{{70, 80}, {90, 100}}));
}

TEST(SelectionItem, RectanglesHaveNoHeight) {
  SelectionItem selection(nullptr);
  EXPECT_EQ(selection.getBoundingRect(), DataRect(0, 0, 0, 0));
  EXPECT_EQ(selection.getRange().lower(), 0);
  // Given out of order on purpose: the rectangle must span the smallest lower to the largest upper
  // bound, 100..400, hence a width of 300.
  selection.setIntervals(intervalsOf({{300, 400}, {100, 200}}));
  EXPECT_EQ(selection.getBoundingRect(), DataRect(100, 0, 300, 0));
  // The answer is the requested range itself, although 200..250 lies in no interval.
  EXPECT_EQ(selection.getDataRect(150, 250), DataRect(150, 0, 100, 0));
  // Hiding the selection does not empty its rectangle, whereas a hidden Spectrum reports an empty
  // one.
  selection.setVisible(false);
  EXPECT_EQ(selection.getBoundingRect(), DataRect(100, 0, 300, 0));
}

// The selection painted over m/z 0..100 into a 200 x 100 plot area with 20 rows below it.
QImage paintSelection(SelectionItem& selection) {
  QImage image(200, 120, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Maps m/z x to column 2x and value y to row 100 - y, so m/z 50 is column 100 and the axis at
  // value 0 is row 100.
  const QTransform dataToPixel(2, 0, 0, -1, 0, 100);
  selection.paint(&painter, dataToPixel, QRectF(0, 0, 200, 100), DataRect(0, 0, 100, 100));
  return image;
}

TEST(SelectionItem, ZeroWidthIntervalShowsOnlyAsBracket) {
  SelectionItem selection(nullptr);
  selection.setColor(QColor(255, 0, 0));
  // The empty-width interval comes first, so the test also shows that it does not stop the one
  // after it from being drawn.
  selection.setIntervals(intervalsOf({{50, 50}, {10, 20}}));
  const QImage band = paintSelection(selection);
  EXPECT_EQ(band.pixelColor(100, 50), QColor(Qt::white));
  // The band of [10, 20]: red at alpha 64 over white.
  EXPECT_EQ(band.pixelColor(30, 50).red(), 255);
  // Column 30 is m/z 15, the middle of the band. Blending leaves red at 255 and lowers green to
  // about 191.
  EXPECT_NEAR(band.pixelColor(30, 50).green(), 255 - 64, 2);
  selection.setStyle(SelectionItem::Style::Bracket);
  const QImage bracket = paintSelection(selection);
  plottest::savePicture(bracket, QStringLiteral("SelectionBracket.png"));
  EXPECT_EQ(bracket.pixelColor(100, 103), QColor(255, 0, 0));  // tick below the axis at m/z 50
  EXPECT_EQ(bracket.pixelColor(100, 50), QColor(Qt::white));
  EXPECT_EQ(bracket.pixelColor(30, 101), QColor(255, 0, 0));   // the bracket line of [10, 20]
}

TEST(BoxItem, DataRectIsCutToTheRange) {
  BoxItem box(DataRect(10, 0, 5, 1), QStringLiteral("bin"), nullptr);
  // The box covers 10..15, so cutting it to 12..20 leaves 12..15, and cutting it to 0..13 leaves
  // 10..13, both 3 wide.
  EXPECT_EQ(box.getDataRect(12, 20), DataRect(12, 0, 3, 1));
  EXPECT_EQ(box.getDataRect(0, 13), DataRect(10, 0, 3, 1));
  // A range that misses the box is answered with a negative width, not with an empty rectangle, so
  // a caller has to test for it.
  EXPECT_LT(box.getDataRect(20, 30).width(), 0);
  box.setVisible(false);
  EXPECT_EQ(box.getBoundingRect(), DataRect(10, 0, 5, 1));
  // Moves the left edge alone: the right edge stays at 15 and the width shrinks from 5 to 4.
  box.setLeft(11);
  EXPECT_EQ(box.getBoundingRect(), DataRect(11, 0, 4, 1));
}

TEST(BoxItem, FillsItsRectangleInPixels) {
  BoxItem box(DataRect(10, 0, 20, 50), QStringLiteral("bin"), nullptr);
  box.setColor(QColor(0, 0, 255));
  QImage image(200, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // The transform puts the box on columns 20..60 and rows 50..100. The pixels read below lie
  // inside it, above its top and right of its edge.
  box.paint(&painter, QTransform(2, 0, 0, -1, 0, 100), QRectF(0, 0, 200, 100), DataRect(0, 0, 100, 100));
  painter.end();
  EXPECT_EQ(image.pixelColor(22, 90), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(22, 40), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(70, 90), QColor(Qt::white));
}

// A plot of 400 x 300 (plot area x 80..399, y 5..259) showing a proxy over a spectrum.
struct ProxyPlot {
  // Takes five intensities, one for each m/z, since Spectrum throws on unequal lengths. The
  // spectrum itself is not added to the plotter and is seen through the proxy alone.
  ProxyPlot(std::initializer_list<double> intensities, ScaledProxyItem::ScaleMode mode)
      : spectrum(vec({0, 25, 50, 75, 100}), vec(intensities), nullptr), proxy(nullptr) {
    plotter.resize(400, 300);
    plotter.show();
    proxy.setSourceItem(&spectrum);
    proxy.setScaleMode(mode);
    plotter.addItem(&proxy);
  }
  // Row of the line in the column of m/z 50.
  int lineRowAtMz50(const DataRect& visible) {
    // Column 240 is m/z 50: 80 + 50 * 320 / 100. The rendered picture is kept in the member so
    // that a test can save it afterwards.
    plotter.setVisualDataRect(visible);
    image = plotter.renderImage(400, 300);
    return plottest::firstInkRow(image, 240, 5, 258);
  }
  // Members are destroyed in reverse order, so the proxy goes while its source and the plotter
  // still exist.
  Plotter plotter;
  Spectrum spectrum;
  ScaledProxyItem proxy;
  QImage image;
};

TEST(ScaledProxyItem, NormalizeDrawsTheMiddleIntensityAtOneHalf) {
  ProxyPlot plot({0, 250, 250, 250, 500}, ScaledProxyItem::ScaleMode::Normalize);
  // The source's 0..500 is mapped to 0..1, which gives the height of 1 and puts the intensity 250
  // at 0.5.
  EXPECT_EQ(plot.proxy.getBoundingRect(), DataRect(0, 0, 100, 1));
  // 0.5 of the plot height 255 above the bottom row 259.
  EXPECT_NEAR(plot.lineRowAtMz50(DataRect(0, 0, 100, 1)), 259 - 127.5, 1);
  plottest::savePicture(plot.image, QStringLiteral("NormalizedProxy.png"));
  // The data rectangle's height is the share of the source's height in the range: the samples
  // strictly inside (30, 120) span 250..500, half of the source's 0..500.
  EXPECT_EQ(plot.proxy.getDataRect(30, 120), DataRect(30, 0, 90, 0.5f));
}

TEST(ScaledProxyItem, FitHeightFillsThePlotWhateverTheYZoom) {
  ProxyPlot plot({0, 100, 500, 100, 0}, ScaledProxyItem::ScaleMode::FitHeight);
  // The drawing follows the visible range instead of the data, so the proxy reports no height of
  // its own.
  EXPECT_EQ(plot.proxy.getBoundingRect(), DataRect(0, 0, 100, 0));
  EXPECT_EQ(plot.proxy.getDataRect(0, 100).height(), 0);
  // The peak of 500 at m/z 50 lands on the plot area's top edge in both zooms.
  EXPECT_NEAR(plot.lineRowAtMz50(DataRect(0, 0, 100, 10)), 5, 1);
  EXPECT_NEAR(plot.lineRowAtMz50(DataRect(0, -1000, 100, 5000)), 5, 1);
}

TEST(ScaledProxyItem, FlatSourceIsDrawnAsItsLine) {
  ProxyPlot plot({7, 7, 7, 7, 7}, ScaledProxyItem::ScaleMode::Normalize);
  // The zero line would lie on the very row where the flat line is expected and would be found in
  // its place.
  plot.plotter.setZeroLineVisible(false);
  EXPECT_EQ(plot.proxy.getDataRect(10, 90), DataRect(10, 0, 80, 0));
  // Scale 1: the flat line lies at 0, a quarter up in a visible range of -1..3.
  EXPECT_NEAR(plot.lineRowAtMz50(DataRect(0, -1, 100, 4)), 259 - 255 * 0.25, 1);
  plot.proxy.setScaleMode(ScaledProxyItem::ScaleMode::FitHeight);
  EXPECT_NEAR(plot.lineRowAtMz50(DataRect(0, -1, 100, 4)), 5, 1);
}

TEST(ScaledProxyItem, HitsAndToolTipsComeFromTheSource) {
  ProxyPlot plot({0, 250, 250, 250, 500}, ScaledProxyItem::ScaleMode::Normalize);
  plot.spectrum.name = QStringLiteral("Spot 1");
  // Called for its effect, setting the visible range and rendering; the row it returns is not
  // needed.
  plot.lineRowAtMz50(DataRect(0, 0, 100, 1));
  const QTransform toPixel(3.2, 0, 0, -255, 80, 259);
  // The line passes m/z 50 at 0.5, which this transform puts at (240, 131.5), half a pixel from
  // the cursor. The hit must name the proxy but carry the source's intensity 250, not the scaled
  // 0.5.
  const PlotHit hit = plot.proxy.findNearest(QPointF(240, 131), [&toPixel](const QPointF& p) { return toPixel.map(p); });
  EXPECT_EQ(hit.item, &plot.proxy);
  EXPECT_EQ(hit.dataPos, QPointF(50, 250));
  EXPECT_EQ(plot.proxy.getToolTip(hit), QStringLiteral("Spot 1\nm/z: 50\nIntensity: 250"));
}

TEST(ScaledProxyItem, DestroyedSourceLeavesAnEmptyProxy) {
  auto spectrum = std::make_unique<Spectrum>(vec({1, 2}), vec({1, 2}), nullptr);
  ScaledProxyItem proxy(nullptr);
  proxy.setSourceItem(spectrum.get());
  QSignalSpy spy(&proxy, &PlotItem::itemChanged);
  // A change of the source is passed on as a change of the proxy.
  spectrum->emitItemChanged();
  EXPECT_EQ(spy.count(), 1);
  spectrum.reset();
  EXPECT_EQ(proxy.getSourceItem(), nullptr);
  EXPECT_EQ(proxy.getBoundingRect(), DataRect(0, 0, 0, 0));
  EXPECT_EQ(proxy.getDataRect(0, 10), DataRect(0, 0, 0, 0));
  QImage image(10, 10, QImage::Format_ARGB32);
  QPainter painter(&image);
  // Nothing is compared here: the test passes if painting without a source returns normally.
  proxy.paint(&painter, QTransform(), QRectF(0, 0, 10, 10), DataRect(0, 0, 1, 1));
}

}  // namespace
