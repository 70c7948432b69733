/*
 * Checks how a scatter plot groups its points by colour, adds a line and ellipses, maps a
 * selection back to the caller's points, and keeps its ranges in a bookmark. The setters store
 * their input and most of them redraw the chart, so the tests look plots up by index after each
 * change. The order in the chart is the colour groups first, then the line, then the ellipses.
 * Tests that drag or set ranges show the widget first.
 */
#include "src/VtkExtensions/Plots/ScatterPlot2D.h"

#include <QSignalSpy>

#include <vtkAxis.h>
#include <vtkPen.h>
#include <vtkPlot.h>
#include <vtkPlotPoints.h>
#include <vtkTable.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"

namespace {

using testing::ElementsAre;

// Returned as int so that a failed match prints numbers and not characters.
std::vector<int> scatterTestColor(vtkPlot* plot) {
  unsigned char rgb[3];
  plot->GetColor(rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

TEST(ScatterPlot2D, PointsOfOneColourFormOnePlotInTheOrderTheColoursFirstAppear) {
  ScatterPlot2D plot;
  plot.setData({1, 2, 3}, {4, 5, 6});
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 1);
  EXPECT_THAT(scatterTestColor(plot.getChart()->GetPlot(0)), ElementsAre(0, 0, 255)) << "blue before any colour";

  // Points 0 and 2 are red and point 1 is blue. Red appears first, so plot 0 holds the rows (1, 4)
  // and (3, 6).
  plot.setColors({Qt::red, Qt::blue, Qt::red});
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 2);
  vtkPlot* red = plot.getChart()->GetPlot(0);
  vtkPlot* blue = plot.getChart()->GetPlot(1);
  EXPECT_THAT(scatterTestColor(red), ElementsAre(255, 0, 0));
  EXPECT_THAT(scatterTestColor(blue), ElementsAre(0, 0, 255));
  EXPECT_THAT(tavri::test::plotColumn(red, 0), ElementsAre(1, 3));
  EXPECT_THAT(tavri::test::plotColumn(red, 1), ElementsAre(4, 6));
  EXPECT_THAT(tavri::test::plotColumn(blue, 0), ElementsAre(2));
  EXPECT_STREQ(red->GetInput()->GetColumnName(0), "X-Axis");
  EXPECT_STREQ(red->GetInput()->GetColumnName(1), "Points");
  EXPECT_EQ(vtkPlotPoints::SafeDownCast(red)->GetMarkerStyle(), vtkPlotPoints::CROSS);
  // VTK replaces %i by the indexed label of the point, which is how a description reaches the tool
  // tip.
  EXPECT_EQ(red->GetTooltipLabelFormat(), "%i");
}

TEST(ScatterPlot2D, DescriptionsOfTheWrongCountLeaveThePointsWithoutToolTips) {
  ScatterPlot2D plot;
  plot.setData({1, 2, 3}, {4, 5, 6});
  // Two texts for three points: the column is left out altogether, but all three points stay.
  plot.setDescriptions({"one", "two"});
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 1);
  EXPECT_EQ(plot.getChart()->GetPlot(0)->GetInput()->GetColumnByName("Desc"), nullptr);
  EXPECT_EQ(plot.getChart()->GetPlot(0)->GetIndexedLabels(), nullptr);
  EXPECT_EQ(plot.getChart()->GetPlot(0)->GetInput()->GetNumberOfRows(), 3);

  plot.setDescriptions({"one", "two", "three"});
  // The texts are split along with the points: the red plot gets those of points 0 and 2, the blue
  // one that of point 1.
  plot.setColors({Qt::red, Qt::blue, Qt::red});
  EXPECT_THAT(tavri::test::plotTexts(plot.getChart()->GetPlot(0), "Desc"), ElementsAre("one", "three"));
  EXPECT_THAT(tavri::test::plotTexts(plot.getChart()->GetPlot(1), "Desc"), ElementsAre("two"));
  EXPECT_NE(plot.getChart()->GetPlot(1)->GetIndexedLabels(), nullptr);

  // Mismatched input is ignored without a redraw.
  plot.setData({1}, {1, 2});
  plot.setColors({Qt::green});
  // Both calls above were refused: one had lists of unequal length, the other one colour for three
  // points.
  EXPECT_EQ(plot.getPointCount(), 3u);
  EXPECT_EQ(plot.getChart()->GetNumberOfPlots(), 2);
}

TEST(ScatterPlot2D, TheLineIsRedWithItsNameAsToolTipAndGoesWithABadPoint) {
  ScatterPlot2D plot;
  plot.setData({0, 1}, {0, 1});
  // The arguments are the two end points as (x, y), not a list of x and a list of y, so column 1
  // holds 0 and 2.
  plot.setLine({0, 0}, {1, 2}, "Line of best fit");
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 2);
  vtkPlot* line = plot.getChart()->GetPlot(1);
  EXPECT_THAT(scatterTestColor(line), ElementsAre(255, 0, 0));
  EXPECT_STREQ(line->GetInput()->GetColumnName(1), "Line of best fit");
  EXPECT_THAT(tavri::test::plotColumn(line, 1), ElementsAre(0, 2));
  // The name is repeated because tool tips are looked up by row.
  EXPECT_THAT(tavri::test::plotTexts(line, "Desc"), ElementsAre("Line of best fit", "Line of best fit"));
  EXPECT_FALSE(plot.getChart()->GetShowLegend());

  // A point with one coordinate drops the stored line, but the chart still shows the old one until
  // redraw() runs.
  plot.setLine({0}, {1, 2}, "Broken");
  EXPECT_EQ(plot.getChart()->GetNumberOfPlots(), 2) << "no redraw yet";
  plot.redraw();
  EXPECT_EQ(plot.getChart()->GetNumberOfPlots(), 1) << "the line is gone at the next redraw";
}

// Points 1 and 3 are the second colour group; a box around them selects them as such.
TEST(ScatterPlot2D, ASelectionInTheSecondGroupGivesThatGroupsPointIndices) {
  ScatterPlot2D plot;
  plot.setData({0, 10, 1, 9}, {0, 10, 1, 9});
  plot.setColors({Qt::red, Qt::blue, Qt::red, Qt::blue});
  tavri::test::showAndExpose(plot);
  ASSERT_GT(plot.getRenderWidget()->height(), 0);
  std::vector<std::size_t> atSignal;
  int signals = 0;
  // The selection is read inside the handler, so the test also fails if the signal comes before
  // the chart has updated it.
  QObject::connect(&plot, &ScatterPlot2D::leftMouseButtonPressed, [&] {
    ++signals;
    atSignal = plot.getSelectedIndices();
  });
  // The box from 8 to 11 holds the points at 10 and 9, which are rows 0 and 1 of the blue plot but
  // indices 1 and 3 of the data.
  tavri::test::dragInChart(plot, tavri::test::chartPixelOf(plot, 8, 8), tavri::test::chartPixelOf(plot, 11, 11), 0);
  EXPECT_THAT(plot.getSelectedIndices(), ElementsAre(1, 3)) << "rows 0 and 1 of the blue plot";
  EXPECT_EQ(signals, 1);
  EXPECT_EQ(atSignal, plot.getSelectedIndices()) << "the signal comes after the chart selected";

  // Pressed inside the axes, released beyond them: the red group alone.
  tavri::test::dragInChart(plot, tavri::test::chartPixelOf(plot, 5, 5), tavri::test::chartPixelOf(plot, -1, -1), 0);
  // The points at 0 and 1 replace the earlier selection; indices 1 and 3 are gone.
  EXPECT_THAT(plot.getSelectedIndices(), ElementsAre(0, 2));
  EXPECT_EQ(signals, 2);
}

TEST(ScatterPlot2D, ANewLineWidthRedrawsPointsLineAndEllipsesWithTheEllipsesOnTop) {
  ScatterPlot2D plot;
  plot.setData({0, 2, 0, 2}, {0, 0, 2, 2});
  plot.setLine({0, 0}, {2, 2}, "Line of best fit");
  plot.addErrorEllipse({0, 2, 0, 2}, {0, 0, 2, 2}, 2, "for Regions", Qt::green);
  // Adding an ellipse only stores it; this call brings it into the chart as the third plot.
  plot.drawEllipses();
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 3);
  // The redraw brings the stored ellipse back by itself, without another call of drawEllipses().
  plot.setLineWidth(3);
  vtkChart* chart = plot.getChart();
  ASSERT_EQ(chart->GetNumberOfPlots(), 3) << "points, line, one ellipse";
  // Plots added later are drawn over earlier ones, so the index order checked here is also the
  // order from bottom to top.
  EXPECT_EQ(chart->GetPlot(0)->GetInput()->GetNumberOfRows(), 4);
  EXPECT_STREQ(chart->GetPlot(1)->GetInput()->GetColumnName(1), "Line of best fit");
  EXPECT_STREQ(chart->GetPlot(2)->GetInput()->GetColumnName(0), "Ellipse-X-Axis");
  for (vtkIdType i = 0; i < 3; ++i) EXPECT_EQ(chart->GetPlot(i)->GetWidth(), 3.0f) << i;
  EXPECT_EQ(chart->GetAxis(vtkAxis::LEFT)->GetPen()->GetWidth(), 3.0f);
}

TEST(ScatterPlot2D, BookmarksKeepTheVisibleRanges) {
  ScatterPlot2D plot;
  plot.setData({0, 10}, {0, 20});
  tavri::test::showAndExpose(plot);
  static_cast<vtkOwnChartXY*>(plot.getChart())->SetAxesRanges(1, 4, 2, 8);
  tavri::ms::MetaInformation info;
  // An open group shows that saving writes below the current path and leaves the path as it was.
  info.enterGroup("Outer");
  plot.saveToBookmark(info);
  EXPECT_EQ(info.getPath(), "Outer/");
  EXPECT_THAT(info.getValues(), testing::UnorderedElementsAre(testing::Pair("Outer/ScatterPlot2D/xMin", "1"),
                                                              testing::Pair("Outer/ScatterPlot2D/xMax", "4"),
                                                              testing::Pair("Outer/ScatterPlot2D/yMin", "2"),
                                                              testing::Pair("Outer/ScatterPlot2D/yMax", "8")));
  plot.resetZoom();
  // Without this check the test would pass even if restoring did nothing.
  EXPECT_NE(plot.getChart()->GetAxis(vtkAxis::BOTTOM)->GetMinimum(), 1);
  // The group \"Outer\" is still open, so the values are looked up under the path they were saved
  // to.
  plot.restoreBookmark(info);
  EXPECT_EQ(plot.getChart()->GetAxis(vtkAxis::BOTTOM)->GetMinimum(), 1);
  EXPECT_EQ(plot.getChart()->GetAxis(vtkAxis::BOTTOM)->GetMaximum(), 4);
  EXPECT_EQ(plot.getChart()->GetAxis(vtkAxis::LEFT)->GetMinimum(), 2);
  EXPECT_EQ(plot.getChart()->GetAxis(vtkAxis::LEFT)->GetMaximum(), 8);
}

TEST(ScatterPlot2D, ClearingLeavesNothingForALaterRedraw) {
  ScatterPlot2D plot;
  plot.setData({0, 1}, {0, 1});
  plot.addErrorEllipse({0, 2, 0, 2}, {0, 0, 2, 2}, 2, "x", Qt::green);
  plot.clear();
  EXPECT_TRUE(plot.getEllipses().empty());
  EXPECT_EQ(plot.getChart()->GetNumberOfPlots(), 0);
  // A new width redraws from the stored data, so points or ellipses left behind by clear() would
  // show up again here.
  plot.setLineWidth(2);
  EXPECT_EQ(plot.getChart()->GetNumberOfPlots(), 0);
}

}  // namespace
