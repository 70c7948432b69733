/*
 * Tests the plot widget from the outside: synthetic mouse and wheel events go in, and the visible
 * data range, the selection and the pixels of rendered pictures come out. Most expectations are
 * worked out by hand from one fixed geometry, set up by PlotterWidget. Two longer tests compare a
 * widget that has gone through several changes with a second plot built directly in the final
 * state, so any leftover from an earlier state shows as a differing picture. The last fixture puts
 * the plot in a parent window and looks at what is repainted on screen.
 */
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <boost/numeric/interval.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>
#include <utility>
#include <string>

#include "Plotter/MeanSpectrum.h"
#include "Plotter/Plotter.h"
#include "Plotter/SelectionItem.h"
#include "Plotter/Spectrum.h"
#include "tests/Plotter/PlotTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/PaintedArea.h"

namespace {

using plottest::vec;

// One axis to divide: the data range, its length in pixels, the least pixels between two ticks and
// the step expected from them. A step of 0 means no ticks.
struct TickCase {
  const char* name;
  double extent;
  int pixels;
  int spacing;
  double step;
};

class PlotterTickStep : public testing::TestWithParam<TickCase> {};

TEST_P(PlotterTickStep, IsARoundNumberThatFits) {
  EXPECT_DOUBLE_EQ(Plotter::tickStep(GetParam().extent, GetParam().pixels, GetParam().spacing), GetParam().step);
}

// The name of each case becomes part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Plotter, PlotterTickStep,
    testing::Values(
        // g = 10, n = 8: 100, 20 and 10 steps are too many, 15 x 10 gives 6.67.
        TickCase{"XExtent1000Over800Pixels", 1000, 800, 100, 150},
        // g = 100, n = 20: 50 steps too many, 5 x 100 gives 10.
        TickCase{"YExtent5000Over400Pixels", 5000, 400, 20, 500},
        // g = 0.01 and 50 steps fit into n = 50.
        TickCase{"SmallExtentTakesTheBaseStep", 0.5, 1000, 20, 0.01},
        TickCase{"ZeroExtentHasNoTicks", 0, 800, 100, 0},
        TickCase{"AxisShorterThanOneSpacingHasNoTicks", 1000, 50, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The y range decides how long the labels get, and together with the font size how much room they
// need.
struct YLabelCase {
  const char* name;
  int fontSize;
  float lowest;
  float highest;
};

class PlotterYLabels : public testing::TestWithParam<YLabelCase> {};

// The first and last columns left of `toColumn` with ink in rows 0..toRow; (-1, -1) without.
std::pair<int, int> plotterInkColumns(const QImage& image, int toColumn, int toRow) {
  std::pair<int, int> columns(-1, -1);
  for (int x = 0; x <= toColumn; ++x) {
    for (int y = 0; y <= toRow; ++y) {
      if (!plottest::isInk(image, x, y)) continue;
      // The first column is set once while the second moves on with each column that has ink: ink
      // in columns 12, 13 and 20 gives (12, 20).
      if (columns.first < 0) columns.first = x;
      columns.second = x;
      break;
    }
  }
  return columns;
}

TEST_P(PlotterYLabels, WidestLabelFitsBetweenTheTitleAndThePlotArea) {
  const YLabelCase& c = GetParam();
  Plotter plotter;
  plotter.resize(880, 300);
  plotter.show();
  // Declared after the plot and so destroyed before it, which means the item leaves a plot that
  // still exists.
  Spectrum spectrum(vec({100, 300}), vec({c.lowest, c.highest}), nullptr);
  plotter.addItem(&spectrum);
  plotter.setFontSize(c.fontSize);
  plotter.setVisualDataRect(DataRect(100, c.lowest, 200, c.highest - c.lowest));
  const QString title = QStringLiteral("Absolute Intensity");
  plotter.setYAxisTitle(title);
  // Without labels the plot area keeps its narrowest margin.
  plotter.setYAxisScaleVisible(false);
  // Title and labels are drawn in separate pictures, because in a joint one their ink could not be
  // told apart. The joint picture further down is just for looking at.
  const QImage titleOnly = plotter.renderImage(880, 300);
  const QRect titleArea = plotter.getPlotArea();
  plotter.setYAxisScaleVisible(true);
  plotter.setYAxisTitle(QString());
  const QImage labelsOnly = plotter.renderImage(880, 300);
  // The title has to be back before the plot area is read again, as that area is meant for title
  // and labels together.
  plotter.setYAxisTitle(title);
  plottest::savePicture(plotter.renderImage(880, 300), QStringLiteral("PlotterYLabels_%1.png").arg(c.name));

  // Columns left of the tick marks (5 pixels long) and above the x axis, so no x label counts.
  const QRect area = plotter.getPlotArea();
  // The narrowest margin grows with the font: 80 pixels at size 10, 160 at size 20.
  EXPECT_EQ(titleArea.left(), 8 * c.fontSize);
  // With the plot area starting at column 80 the scan ends at 74, just before tick marks in 75 to
  // 79.
  const auto titleColumns = plotterInkColumns(titleOnly, titleArea.left() - 6, titleArea.bottom());
  const auto labelColumns = plotterInkColumns(labelsOnly, area.left() - 6, area.bottom());
  // A picture without ink gives -1, which would let some comparisons below pass with nothing
  // drawn.
  ASSERT_GE(titleColumns.first, 0);
  ASSERT_GE(labelColumns.first, 0);
  EXPECT_GT(labelColumns.first, 0) << "a label is cut at the picture's left edge";
  EXPECT_GT(labelColumns.first, titleColumns.second) << "labels run into the title";
  EXPECT_LE(labelColumns.second, area.left() - 10) << "labels end 10 pixels left of the axis";
}

INSTANTIATE_TEST_SUITE_P(
    Plotter, PlotterYLabels,
    testing::Values(
        // Ticks every 1.5e6: "1.35e+07" is the widest label.
        YLabelCase{"TenMillions", 10, 0, 1.5e7f},
        // "-1.05e+07" is wider than the whole default margin of 80 pixels less 10.
        YLabelCase{"NegativeTenMillions", 10, -1.5e7f, 0},
        YLabelCase{"LargeFont", 20, -1.5e7f, 1.5e7f}),
    [](const auto& info) { return std::string(info.param.name); });

// The buttons held during the move are what tells a drag from a plain hover; the move itself is
// caused by no button.
void sendMove(QWidget& widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
  QMouseEvent event(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

void sendWheel(QWidget& widget, QPointF pos, int angleDelta) {
  // Qt counts the wheel angle in eighths of a degree, so the usual notch of 15 degrees is 120. The
  // pixel delta stays empty, as with an ordinary mouse wheel.
  QWheelEvent event(pos, QPointF(widget.mapToGlobal(pos.toPoint())), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &event);
}

void sendEnter(QWidget& widget) {
  QEvent event(QEvent::Enter);
  QApplication::sendEvent(&widget, &event);
}

// A plot of 880 x 300: plot area x 80..879 (800 pixels), y 5..259 (255 pixels), showing m/z
// 0..400 and intensity 0..100, so m/z v lies at pixel 80 + 2 v.
class PlotterWidget : public testing::Test {
protected:
  PlotterWidget() : spectrum(vec({100, 200, 300}), vec({10, 50, 30}), nullptr) {
    plotter.resize(880, 300);
    plotter.show();
    plotter.addItem(&spectrum);
    // Adding the first item has fitted the view to 100 to 300 by 10 to 50, so the round range must
    // be set after it.
    plotter.setVisualDataRect(DataRect(0, 0, 400, 100));
  }
  // Pixel column of an m/z in the fixture's starting view; once a test changes the x range it no
  // longer applies.
  static int px(double mz) { return static_cast<int>(80 + 2 * mz); }

  // The plot is declared first so that the spectrum is destroyed while the plot still exists.
  Plotter plotter;
  Spectrum spectrum;
};

TEST_F(PlotterWidget, FirstItemFitsTheView) {
  Plotter fresh;
  fresh.resize(400, 300);
  fresh.show();
  fresh.buildBufferImage();  // nothing to draw yet
  EXPECT_EQ(fresh.getVisualDataRect(), DataRect(0, 0, 0, 0));
  Spectrum item(vec({100, 400}), vec({2, 8}), nullptr);
  fresh.addItem(&item);
  // The view takes exactly the extent of the item, without a margin: m/z 100 to 400, intensity 2
  // to 8.
  EXPECT_EQ(fresh.getVisualDataRect(), DataRect(100, 2, 300, 6));
}

TEST_F(PlotterWidget, XTicksEvery150ForExtent1000Over800Pixels) {
  plotter.setVisualDataRect(DataRect(0, 0, 1000, 100));
  const QImage image = plotter.renderImage(880, 300);
  plottest::savePicture(image, QStringLiteral("PlotterTicks.png"));
  // Tick marks hang 5 pixels below the axis at row 259; m/z v lies at pixel 80 + 0.8 v.
  std::set<int> ticks;
  // The scan starts right of the axis column 80, which leaves out the tick at 0. The step is 150,
  // or 120 pixels, so the first tick found is at 80 + 120 = 200 and the last, m/z 900, at 800.
  for (int x = 81; x < 880; ++x) {
    if (plottest::isInk(image, x, 262)) ticks.insert(x);
  }
  EXPECT_EQ(ticks, (std::set<int>{200, 320, 440, 560, 680, 800}));
}

TEST_F(PlotterWidget, ClickAddsZeroWidthIntervalAtTheNearestSample) {
  sendEnter(plotter);
  const QPoint near(px(200) + 4, 140);  // 4 pixels right of the sample (200, 50) at row 131.5
  sendMove(plotter, near);
  plotter.grab();  // the paint places the value indicator on the sample
  // One unit of intensity is 255 / 100 = 2.55 pixels, so 50 lies 127.5 above the axis row 259.
  EXPECT_EQ(plotter.getIndicatorPos(), QPointF(px(200), 131.5));
  // Press and release at one point are a click, not a drag. The mouse itself is at m/z (484 - 80)
  // / 2 = 202, so an interval at 200 proves that the sample was taken.
  QTest::mousePress(&plotter, Qt::LeftButton, Qt::NoModifier, near);
  QTest::mouseRelease(&plotter, Qt::LeftButton, Qt::NoModifier, near);
  ASSERT_EQ(plotter.getSelection()->getIntervals().size(), 1u);
  EXPECT_EQ(plotter.getSelection()->getIntervals()[0].lower(), 200);
  EXPECT_EQ(plotter.getSelection()->getIntervals()[0].upper(), 200);
}

TEST_F(PlotterWidget, LeftDragSelectsTheDraggedRangeAndShowsTheRubberBand) {
  sendEnter(plotter);
  QTest::mousePress(&plotter, Qt::LeftButton, Qt::NoModifier, QPoint(px(100), 50));
  sendMove(plotter, QPoint(px(150), 50), Qt::LeftButton);
  // Grabbed while the button is still down, to catch the band during the drag.
  const QImage during = plotter.grab().toImage();
  const QColor band = during.pixelColor(px(125), 50);
  EXPECT_EQ(band.red(), 255);
  // Green drops by 127 * 64 / 255, about 32, while red is 255 in both colours and cannot change.
  EXPECT_NEAR(band.green(), 255 - 64 / 2, 2) << "(255, 128, 128) at alpha 64 over white";
  QTest::mouseRelease(&plotter, Qt::LeftButton, Qt::NoModifier, QPoint(px(150), 50));
  ASSERT_EQ(plotter.getSelection()->getIntervals().size(), 1u);
  // The ends of a drag are not moved to samples: 150 lies halfway between the samples at 100 and
  // 200.
  EXPECT_EQ(plotter.getSelection()->getIntervals()[0].lower(), 100);
  EXPECT_EQ(plotter.getSelection()->getIntervals()[0].upper(), 150);
}

TEST_F(PlotterWidget, RightClickWithControlRemovesTheIntervalUnderTheMouse) {
  plotter.getSelection()->setIntervals({SelectionItem::Interval(150, 250), SelectionItem::Interval(300, 350)});
  // m/z 200 falls into 150 to 250; the other interval has to survive.
  QTest::mouseClick(&plotter, Qt::RightButton, Qt::ControlModifier, QPoint(px(200), 100));
  ASSERT_EQ(plotter.getSelection()->getIntervals().size(), 1u);
  EXPECT_EQ(plotter.getSelection()->getIntervals()[0].lower(), 300);
  QTest::mouseClick(&plotter, Qt::RightButton, Qt::NoModifier, QPoint(px(320), 100));
  EXPECT_TRUE(plotter.getSelection()->isEmpty());
}

TEST_F(PlotterWidget, RightDragAlongTheXAxisOverHalfTheWidthHalvesTheRange) {
  QSignalSpy spy(&plotter, &Plotter::visualDataRectChanged);
  // Row 270 is below the plot area, which ends at row 259, so the drag belongs to the x axis.
  QTest::mousePress(&plotter, Qt::RightButton, Qt::NoModifier, QPoint(180, 270));
  sendMove(plotter, QPoint(580, 270), Qt::RightButton);
  sendMove(plotter, QPoint(380, 270), Qt::RightButton);  // each move measures from the press
  sendMove(plotter, QPoint(580, 270), Qt::RightButton);
  QTest::mouseRelease(&plotter, Qt::RightButton, Qt::NoModifier, QPoint(580, 270));
  // The drag covers 400 of 800 pixels, so the range shrinks by half, with the left edge held at 0.
  // Scaling from move to move would have ended at another range.
  EXPECT_EQ(plotter.getVisualDataRect(), DataRect(0, 0, 200, 100));
  // One signal for each of the three moves, none for press or release.
  EXPECT_EQ(spy.count(), 3);
}

TEST_F(PlotterWidget, RightDragDownTheYAxisByThePlotHeightDoublesTheRange) {
  // Column 40 is left of the plot area, so the drag belongs to the y axis.
  QTest::mousePress(&plotter, Qt::RightButton, Qt::NoModifier, QPoint(40, 100));
  // 255 pixels down is one full plot height. The end lies below the 300-pixel widget, and the drag
  // must go on there.
  sendMove(plotter, QPoint(40, 355), Qt::RightButton);
  QTest::mouseRelease(&plotter, Qt::RightButton, Qt::NoModifier, QPoint(40, 355));
  EXPECT_EQ(plotter.getVisualDataRect(), DataRect(0, 0, 400, 200));
}

TEST_F(PlotterWidget, LeftDragAlongTheXAxisPansWithTheMouse) {
  QTest::mousePress(&plotter, Qt::LeftButton, Qt::NoModifier, QPoint(480, 270));
  sendMove(plotter, QPoint(380, 270), Qt::LeftButton);  // 100 pixels left: the view moves 50 right
  QTest::mouseRelease(&plotter, Qt::LeftButton, Qt::NoModifier, QPoint(380, 270));
  // 800 pixels show 400 m/z, so 100 pixels are 50; the width of the view stays the same.
  EXPECT_EQ(plotter.getVisualDataRect(), DataRect(50, 0, 400, 100));
}

TEST_F(PlotterWidget, OneWheelNotchOverTheRightEdgeMovesTheLeftEdgeBy1Of24) {
  QSignalSpy spy(&plotter, &Plotter::visualDataRectChanged);
  sendWheel(plotter, QPointF(880, 100), 120);  // one notch forward at the right edge, m/z 400
  // The m/z under the mouse stays in place and the range shrinks to 23/24, so over the right edge
  // the left one moves by the full 400 / 24, about 16.67.
  EXPECT_NEAR(plotter.getVisualDataRect().left(), 400.0 / 24, 1e-4);
  EXPECT_EQ(plotter.getVisualDataRect().right(), 400);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(PlotterWidget, DoubleClickOnAnAxisFitsItToTheItems) {
  QTest::mouseDClick(&plotter, Qt::LeftButton, Qt::NoModifier, QPoint(480, 270));
  // The double click below the plot area fits x alone; y keeps 0 to 100 until the click beside the
  // y axis.
  EXPECT_EQ(plotter.getVisualDataRect(), DataRect(100, 0, 200, 100));
  QTest::mouseDClick(&plotter, Qt::LeftButton, Qt::NoModifier, QPoint(40, 100));
  EXPECT_EQ(plotter.getVisualDataRect(), DataRect(100, 10, 200, 40));
}

TEST_F(PlotterWidget, AutoZoomFitsTheYRangeUnlessNoSampleLiesInside) {
  plotter.setAutoZoomY(true);
  // Switching it on fits y at once, to the samples 10 to 50, and leaves x alone.
  EXPECT_EQ(plotter.getVisualDataRect(), DataRect(0, 10, 400, 40));
  // Between two samples no tree node lies strictly inside: the y range stays.
  plotter.setVisualDataRect(DataRect(120, 0, 60, 1000));
  EXPECT_EQ(plotter.getVisualDataRect(), DataRect(120, 0, 60, 1000));
}

TEST_F(PlotterWidget, InteractionCanBeSwitchedOff) {
  plotter.setInteractionDisabled(true);
  // With interaction on, this click would select a sample and the wheel would change the range.
  QTest::mouseClick(&plotter, Qt::LeftButton, Qt::NoModifier, QPoint(px(200), 100));
  sendWheel(plotter, QPointF(480, 100), 120);
  EXPECT_TRUE(plotter.getSelection()->isEmpty());
  EXPECT_EQ(plotter.getVisualDataRect(), DataRect(0, 0, 400, 100));
}

TEST_F(PlotterWidget, SvgTitleNamesTheProducer) {
  tavri::test::TempDir dir;
  const QString file = QString::fromStdString(dir.file("plot.svg"));
  ASSERT_TRUE(plotter.saveSvg(file, 800, 300));
  QFile svg(file);
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  QXmlStreamReader reader(&svg);
  QString title;
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("title")) {
      title = reader.readElementText();
      // The first title element is the one checked, so reading stops here.
      break;
    }
  }
  EXPECT_TRUE(title.startsWith(QStringLiteral("Produced by "))) << title.toStdString();
  EXPECT_TRUE(title.contains(QStringLiteral(" Version "))) << title.toStdString();
  // The folder does not exist and saveSvg() reports the failure instead of creating it.
  EXPECT_FALSE(plotter.saveSvg(QString::fromStdString(dir.file("missing/plot.svg")), 800, 300));
}

TEST_F(PlotterWidget, HoverShowsTheValueIndicatorOverTheSelection) {
  MeanSpectrum mean(vec({0, 100, 200, 300, 400}), vec({20, 40, 60, 40, 20}), vec({25, 25, 100, 25, 25}), nullptr);
  mean.pen = QPen(QColor(200, 0, 0));
  plotter.addItem(&mean);
  plotter.setXAxisTitle(QStringLiteral("m/z"));
  plotter.setYAxisTitle(QStringLiteral("Intensity"));
  plotter.getSelection()->setIntervals({SelectionItem::Interval(250, 280)});
  sendEnter(plotter);
  // At m/z 300 the mean lies at row 157 and the spectrum, with intensity 30, at row 182.5. Row 160
  // is therefore nearer to the mean, and the indicator must choose between two items.
  sendMove(plotter, QPoint(px(300) + 3, 160));
  const QImage image = plotter.grab().toImage();
  plottest::savePicture(image, QStringLiteral("PlotterHover.png"));
  // The indicator snapped to the sample (300, 40) of the mean: a dashed line in its column.
  EXPECT_EQ(plotter.getIndicatorPos(), QPointF(px(300), 259 - 40 * 2.55));
  int inkRows = 0;
  for (int y = 5; y < 259; ++y) inkRows += plottest::isInk(image, px(300), y) ? 1 : 0;
  // The line is dashed, so only part of the 254 rows has ink; a lower bound leaves the dash
  // pattern open.
  EXPECT_GT(inkRows, 60);
  // The selection band between m/z 250 and 280.
  EXPECT_NEAR(image.pixelColor(px(265), 20).green(), 255 - 64 / 2, 2);
}

// The m/z marker of the current ion image moves with every image the user shows, while the axes
// mostly stay: at every step the widget must look exactly as a plot drawn afresh.
TEST_F(PlotterWidget, ItemsRedrawnOverKeptAxesLookAsAFreshPlot) {
  plotter.setXAxisTitle(QStringLiteral("m/z"));
  plotter.setYAxisTitle(QStringLiteral("Intensity"));
  SelectionItem marker(nullptr);
  marker.setStyle(SelectionItem::Style::Band);
  marker.setColor(QColor(0x24, 0x84, 0xc6));
  plotter.addItem(&marker);
  // Builds the reference: a new plot with the same items in the same order, the given marker and
  // font, and the view of the tested plot. Nothing in it can stem from an earlier paint.
  const auto fresh = [this](double markerAt, int fontSize) {
    Plotter other;
    other.resize(plotter.size());
    other.show();
    other.setXAxisTitle(QStringLiteral("m/z"));
    other.setYAxisTitle(QStringLiteral("Intensity"));
    other.setFontSize(fontSize);
    Spectrum line(vec({100, 200, 300}), vec({10, 50, 30}), nullptr);
    SelectionItem band(nullptr);
    band.setStyle(SelectionItem::Style::Band);
    band.setColor(QColor(0x24, 0x84, 0xc6));
    band.setIntervals({SelectionItem::Interval(markerAt - 5, markerAt + 5)});
    other.addItem(&line);
    other.addItem(&band);
    // Set after the items, since the first one added fits the view to itself.
    other.setVisualDataRect(plotter.getVisualDataRect());
    return other.grab().toImage();
  };
  // act() changes the plot, while markerAt and fontSize describe the state after the step. They go
  // to the reference plot, so a step that changes the font must name the new size in both places.
  struct Step {
    const char* what;
    double markerAt;
    int fontSize;
    std::function<void()> act;
  };
  // The steps build on each other: a zoom or font stays until a later step changes it. Marker
  // moves follow each kind of axis change, so the marker is also redrawn over axes that were just
  // renewed.
  const std::vector<Step> steps{
      {"first marker", 150, 10, [] {}},
      {"marker moved", 250, 10, [] {}},
      {"wheel notch", 250, 10, [this] { sendWheel(plotter, QPointF(880, 100), 120); }},
      {"marker moved after the zoom", 320, 10, [] {}},
      {"x axis fitted by a double click",
       320, 10, [this] { QTest::mouseDClick(&plotter, Qt::LeftButton, Qt::NoModifier, QPoint(480, 270)); }},
      {"larger font", 320, 14, [this] { plotter.setFontSize(14); }},
      {"marker moved under the larger font", 180, 14, [] {}},
      {"font back", 180, 10, [this] { plotter.setFontSize(10); }},
      {"marker moved back", 150, 10, [] {}},
  };
  for (const Step& step : steps) {
    step.act();
    marker.setIntervals({SelectionItem::Interval(step.markerAt - 5, step.markerAt + 5)});
    // Painting at every step matters, as it leaves the axes which the next step may keep.
    const QImage shown = plotter.grab().toImage();
    // Two null images compare equal, so an empty grab must fail here.
    ASSERT_FALSE(shown.isNull()) << step.what;
    ASSERT_EQ(shown.size(), QSize(880, 300)) << step.what;
    const QImage expected = fresh(step.markerAt, step.fontSize);
    if (shown != expected) plottest::savePicture(shown, QStringLiteral("PlotterKeptAxes.png"));
    EXPECT_TRUE(shown == expected) << step.what;
  }
  // The last picture holds the axis and the band at m/z 150: its blue at alpha 64 over white.
  const QImage last = plotter.grab().toImage();
  const QRect area = plotter.getPlotArea();
  const DataRect view = plotter.getVisualDataRect();
  EXPECT_TRUE(plottest::isInk(last, area.left(), area.center().y()));
  // The steps have changed the view, so the column is computed from the current range and px()
  // would not fit.
  const int x = static_cast<int>(area.left() + (150 - view.left()) / view.width() * area.width());
  const QColor band = last.pixelColor(x, area.top() + 20);
  // At alpha 64 about a quarter of the marker colour shows: red is 255 - (255 - 36) * 64 / 255,
  // about 200.
  EXPECT_NEAR(band.red(), 200, 2);
  EXPECT_NEAR(band.green(), 224, 2);
  EXPECT_NEAR(band.blue(), 241, 2);
}

// One user action changes several items before the plot is painted (a new m/z moves the marker
// and replaces spectra): the plot area is known at once, and the next paint shows exactly what a
// plot drawn afresh with the last state shows, without items that are gone by then.
TEST_F(PlotterWidget, ChangesBeforeAPaintLookAsAFreshPlot) {
  plotter.setYAxisTitle(QStringLiteral("Intensity"));
  SelectionItem marker(nullptr);
  marker.setStyle(SelectionItem::Style::Band);
  marker.setColor(QColor(0x24, 0x84, 0xc6));
  plotter.addItem(&marker);
  // This paint gives the plot a finished picture of the old state, which the changes below must
  // replace.
  plotter.grab();
  const QRect narrowArea = plotter.getPlotArea();

  Spectrum tall(vec({150, 250}), vec({-1.5e7f, 0}), nullptr);
  plotter.addItem(&tall);
  marker.setIntervals({SelectionItem::Interval(140, 160)});
  {
    // The inner block destroys this spectrum while it is still in the plot and before any paint,
    // so the plot must drop it by itself. The marker moves meanwhile, with the item present.
    Spectrum gone(vec({50, 350}), vec({5, 5}), nullptr);
    plotter.addItem(&gone);
    marker.setIntervals({SelectionItem::Interval(240, 260)});
  }
  // The range now reaches down to -1.5e7, which calls for much wider y labels than 0 to 100 did.
  plotter.setVisualDataRect(DataRect(0, -1.5e7f, 400, 1.5e7f + 100));
  marker.setIntervals({SelectionItem::Interval(300, 310)});
  // Read before the next paint on purpose: the area has to follow from the changes alone.
  const QRect areaBeforePaint = plotter.getPlotArea();

  Plotter other;
  other.resize(plotter.size());
  other.show();
  other.setYAxisTitle(QStringLiteral("Intensity"));
  Spectrum line(vec({100, 200, 300}), vec({10, 50, 30}), nullptr);
  SelectionItem band(nullptr);
  band.setStyle(SelectionItem::Style::Band);
  band.setColor(QColor(0x24, 0x84, 0xc6));
  band.setIntervals({SelectionItem::Interval(300, 310)});
  Spectrum tallAgain(vec({150, 250}), vec({-1.5e7f, 0}), nullptr);
  // The order is that of the tested plot, spectrum, marker, tall spectrum, because items drawn
  // later can cover earlier ones.
  other.addItem(&line);
  other.addItem(&band);
  other.addItem(&tallAgain);
  other.setVisualDataRect(plotter.getVisualDataRect());
  const QImage expected = other.grab().toImage();

  EXPECT_GT(areaBeforePaint.left(), narrowArea.left()) << "the wide y labels move the plot area";
  EXPECT_EQ(areaBeforePaint, other.getPlotArea());
  const QImage shown = plotter.grab().toImage();
  ASSERT_EQ(shown.size(), QSize(880, 300));
  if (shown != expected) plottest::savePicture(shown, QStringLiteral("PlotterChangesBeforePaint.png"));
  EXPECT_TRUE(shown == expected);
  // The paint must not move the area that was reported before it.
  EXPECT_EQ(plotter.getPlotArea(), areaBeforePaint);
}

struct PlotterWindowCase {
  const char* name;
  bool withSpectrum;
};

// A plot of 500 x 300 at (50, 50) in a magenta window of 600 x 400.
class PlotterInAWindow : public testing::TestWithParam<PlotterWindowCase> {
protected:
  // The parent window owns the plot and deletes it, which is why the plot is a plain pointer.
  PlotterInAWindow() : plotter(new Plotter(&window)), spectrum(vec({100, 200, 300}), vec({10, 50, 30}), nullptr) {
    QPalette palette = window.palette();
    // A strong colour makes the bare window easy to tell from the plot's picture.
    palette.setColor(QPalette::Window, Qt::magenta);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(600, 400);
    plotter->setGeometry(plotArea);
    if (GetParam().withSpectrum) plotter->addItem(&spectrum);
    window.show();
    // Before the window is exposed the screen may have nothing of it to grab.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // The window as the screen shows it (its backing store).
  QImage shown() const {
    // Both pictures are brought to RGB32, so the comparison depends on colours and not on the
    // grabbed format.
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }

  const QRect plotArea{50, 50, 500, 300};
  // The window must exist before the plot that is created in it. The spectrum comes last and so
  // goes before the window deletes the plot.
  QWidget window;
  Plotter* plotter;
  Spectrum spectrum;
};

// A plot that repaints leaves the window below it alone while its picture covers it, and only
// then: the screen shows the plot's picture, or the window where the plot draws nothing.
TEST_P(PlotterInAWindow, TheWindowPaintsBelowThePlotOnlyWhileThePlotIsEmpty) {
  // Delivers the paint events left over from showing the window, so that they are not counted
  // below.
  QApplication::processEvents();
  const tavri::test::PaintedArea painted(&window);
  // The user widens the window: all of it is repainted.
  window.resize(640, 400);
  QApplication::processEvents();
  // An empty area intersects nothing, so without this check the case with a spectrum would pass
  // even if no repaint took place.
  ASSERT_FALSE(painted.area().isEmpty());
  // With a spectrum the repainted part of the window must stay clear of the plot; without one it
  // must reach below it.
  EXPECT_EQ(painted.area().intersects(plotArea), !GetParam().withSpectrum);
  const QImage screen = shown();
  const QImage plot = plotter->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(screen.copy(plotArea) == plot) << "the screen shows the plot's picture";
  EXPECT_EQ(screen.pixelColor(plotArea.center()) == QColor(Qt::magenta), !GetParam().withSpectrum);
  // This point lies outside the plot, so it shows the window in both cases.
  EXPECT_EQ(screen.pixelColor(20, 20), QColor(Qt::magenta));
}

INSTANTIATE_TEST_SUITE_P(Plotter, PlotterInAWindow,
                         testing::Values(PlotterWindowCase{"WithASpectrum", true}, PlotterWindowCase{"Empty", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
