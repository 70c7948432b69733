/*
 * Checks which curves and tool tips a line plot accepts, how a new line width redraws them, and
 * what a bookmark keeps. A curve becomes one line plot in the chart, followed by a second plot of
 * crosses when the number after its colour is 1. The tests therefore count plots and address them
 * by index, in the order the curves were added. Only the bookmark test needs the project fixture,
 * since its bookmark comes from a storage.
 */
#include "src/VtkExtensions/Plots/LinePlot2D.h"

#include <QStringList>

#include <vtkAxis.h>
#include <vtkPlot.h>
#include <vtkPlotPoints.h>
#include <vtkTable.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"
#include "tests/src/VtkExtensions/Plots/PlotTestProject.h"

namespace {

// Evenly spaced values i / 101, so a count of 102 runs from 0 to exactly 1.
std::vector<double> lineTestRamp(int count) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(i / 101.0);
  return values;
}

QStringList lineTestToolTips(int count) {
  QStringList tips;
  for (int i = 0; i < count; ++i) tips << QString("tip %1").arg(i);
  return tips;
}

TEST(LinePlot2D, CurvesOfUnequalOrNoPointsAreIgnored) {
  LinePlot2D plot;
  plot.addCurve({0, 1}, {0}, "unequal", Qt::red, 0);
  plot.addCurve({}, {}, "empty", Qt::red, 0);
  EXPECT_EQ(plot.getCurveCount(), 0u);
  EXPECT_EQ(plot.getChart()->GetNumberOfPlots(), 0);
  EXPECT_FALSE(plot.getChart()->GetShowLegend());
}

TEST(LinePlot2D, ToolTipsNeedOneTextPerPoint) {
  LinePlot2D plot;
  // 101 texts for 102 points: all the texts are dropped, but the curve is still drawn with every
  // point.
  plot.addCurve(lineTestRamp(102), lineTestRamp(102), "ROC", Qt::blue, 1, lineTestToolTips(101));
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 2) << "the line and its crosses";
  for (vtkIdType i = 0; i < 2; ++i) {
    vtkPlot* plotted = plot.getChart()->GetPlot(i);
    EXPECT_EQ(plotted->GetInput()->GetNumberOfColumns(), 2) << i;
    EXPECT_EQ(plotted->GetIndexedLabels(), nullptr) << i;
    EXPECT_EQ(plotted->GetInput()->GetNumberOfRows(), 102) << i;
  }
  EXPECT_STREQ(plot.getChart()->GetPlot(0)->GetInput()->GetColumnName(1), "ROC");
  EXPECT_EQ(vtkPlotPoints::SafeDownCast(plot.getChart()->GetPlot(1))->GetMarkerStyle(), vtkPlotPoints::CROSS);

  // The chart is emptied so that index 0 below is the new line.
  plot.clear();
  EXPECT_EQ(plot.getChart()->GetNumberOfPlots(), 0);
  plot.addCurve(lineTestRamp(102), lineTestRamp(102), "ROC", Qt::blue, 0, lineTestToolTips(102));
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 1) << "the line alone";
  vtkPlot* line = plot.getChart()->GetPlot(0);
  // The last of the 102 texts, from \"tip 0\" to \"tip 101\".
  EXPECT_THAT(tavri::test::plotTexts(line, "Tooltips"), testing::Contains("tip 101"));
  EXPECT_NE(line->GetIndexedLabels(), nullptr);
}

TEST(LinePlot2D, ANewLineWidthRedrawsTheCurves) {
  LinePlot2D plot;
  plot.addCurve({0, 1}, {0, 1}, "a", Qt::black, 0);
  plot.addCurve({0, 1}, {1, 0}, "b", Qt::blue, 1);
  // The line of \"a\", then the line and the crosses of \"b\". The same count after the new width
  // shows that the redraw replaces the plots and does not add to them.
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 3);
  plot.setLineWidth(4);
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 3);
  for (vtkIdType i = 0; i < 3; ++i) EXPECT_EQ(plot.getChart()->GetPlot(i)->GetWidth(), 4.0f) << i;
}

class LinePlot2DBookmark : public tavri::test::PlotTestProject {};

TEST_F(LinePlot2DBookmark, SaveThenRestoreKeepsTheRangesAndAPictureGoesWithACurve) {
  LinePlot2D plot;
  tavri::test::showAndExpose(plot);
  auto bookmark = model_.getStorage()->addBookmark(tavri::ms::ObjectName("B"), {}, {});
  // Pictures are counted against this number, so the test does not depend on what a new bookmark
  // already holds.
  const std::size_t imagesBefore = bookmark->getImages().size();
  tavri::ms::MetaInformation info;
  plot.saveToBookmark(*bookmark, info);
  EXPECT_TRUE(info.hasGroup("LinePlot2D"));
  EXPECT_EQ(bookmark->getImages().size(), imagesBefore) << "no curve, no picture";

  plot.addCurve({0, 10}, {0, 5}, "a", Qt::black, 0);
  // The cast is unchecked and relies on the plot's chart being a vtkOwnChartXY. The order is x
  // minimum, x maximum, y minimum, y maximum.
  static_cast<vtkOwnChartXY*>(plot.getChart())->SetAxesRanges(2, 4, 1, 3);
  // Starting from empty information makes sure that the restored ranges come from the second save.
  info = tavri::ms::MetaInformation();
  plot.saveToBookmark(*bookmark, info);
  ASSERT_EQ(bookmark->getImages().size(), imagesBefore + 1);
  EXPECT_EQ(bookmark->getImages().back().type, "png");
  // Moves the axes away from the saved ranges, so that restoring has something to do.
  plot.resetZoom();
  plot.restoreBookmark(info);
  vtkAxis* x = plot.getChart()->GetAxis(vtkAxis::BOTTOM);
  vtkAxis* y = plot.getChart()->GetAxis(vtkAxis::LEFT);
  EXPECT_EQ(x->GetMinimum(), 2);
  EXPECT_EQ(x->GetMaximum(), 4);
  EXPECT_EQ(y->GetMinimum(), 1);
  EXPECT_EQ(y->GetMaximum(), 3);
}

}  // namespace
