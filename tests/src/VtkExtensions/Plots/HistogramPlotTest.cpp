/*
 * Checks how the histogram bins its data, how a reference changes the range, and how selection and
 * bookmarks behave. The bars are read back from the single plot of the histogram's own chart, with
 * bin starts in column 0 and counts in column 1. Expected counts follow from the bin width w =
 * (max − min) / 254: a value v belongs to bin (v − min) / w, rounded down.
 */
#include "src/VtkExtensions/Plots/HistogramPlot.h"

#include <vtkAxis.h>
#include <vtkIdTypeArray.h>
#include <vtkPlot.h>
#include <vtkTable.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"

namespace {

// The bins that count something, with their counts.
std::map<int, double> histogramTestCounts(HistogramPlot& plot) {
  std::map<int, double> counts;
  vtkOwnChartXY& chart = plot.getHistogramChart();
  // Missing bars, or bars drawn twice, give an empty map, so the comparison in the test fails
  // instead of reading a wrong plot.
  if (chart.GetNumberOfPlots() != 1) return counts;
  const auto y = tavri::test::plotColumn(chart.GetPlot(0), 1);
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (y[i] != 0) counts[static_cast<int>(i)] = y[i];
  }
  return counts;
}

using Counts = std::map<int, double>;

TEST(HistogramPlot, TheMaximumFallsIntoTheLastOf255Bins) {
  HistogramPlot plot;
  // With w = 2 / 254 the value 1 falls into bin 127 and the maximum into bin 254, which is why
  // there are 255 bins for 254 widths.
  plot.setData({0, 1, 2});
  vtkOwnChartXY& chart = plot.getHistogramChart();
  ASSERT_EQ(chart.GetNumberOfPlots(), 1);
  vtkPlot* bars = chart.GetPlot(0);
  ASSERT_EQ(bars->GetInput()->GetNumberOfRows(), 255);
  EXPECT_STREQ(bars->GetInput()->GetColumnName(0), "X-Axis");
  EXPECT_STREQ(bars->GetInput()->GetColumnName(1), "Y-Axis");
  EXPECT_EQ(histogramTestCounts(plot), (Counts{{0, 1}, {127, 1}, {254, 1}}));
  // Bin i starts at i × 2 / 254.
  const auto x = tavri::test::plotColumn(bars, 0);
  EXPECT_DOUBLE_EQ(x[1], 2.0 / 254);
  EXPECT_DOUBLE_EQ(x[254], 2.0);
  unsigned char rgb[3];
  bars->GetColor(rgb);
  EXPECT_EQ(rgb[2], 255);
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(plot.getChart(), nullptr) << "the chart is the histogram's own";
}

TEST(HistogramPlot, AReferenceWidensTheRangeWithoutBeingCounted) {
  HistogramPlot plot;
  plot.setData({0, 1, 2});
  plot.setReferenceData({0, 10});
  // w = 10 / 254: 1 / w = 25.4, 2 / w = 50.8.
  EXPECT_EQ(histogramTestCounts(plot), (Counts{{0, 1}, {25, 1}, {50, 1}}));
  plot.setReferenceData({});
  EXPECT_EQ(histogramTestCounts(plot), (Counts{{0, 1}, {25, 1}, {50, 1}})) << "an empty reference counts nothing anew";
  // Recomputing goes back to the range of the data alone, so 1 returns from bin 25 to bin 127.
  plot.recompute();
  EXPECT_EQ(histogramTestCounts(plot), (Counts{{0, 1}, {127, 1}, {254, 1}}));
  plot.setData({});
  EXPECT_EQ(histogramTestCounts(plot), (Counts{{0, 1}, {127, 1}, {254, 1}})) << "empty data is ignored";
}

TEST(HistogramPlot, EqualValuesAllCountInTheFirstBin) {
  HistogramPlot plot;
  // The range has no width here, so every bin starts at 5 and the first one takes all three
  // values; NaN is not counted.
  plot.setData({5, 5, 5, NAN});
  EXPECT_EQ(histogramTestCounts(plot), (Counts{{0, 3}}));
  for (double x : tavri::test::plotColumn(plot.getHistogramChart().GetPlot(0), 0)) EXPECT_EQ(x, 5);
}

TEST(HistogramPlot, WithTheLeftButtonDisabledADragSelectsNothing) {
  // Each run builds its own plot, so no selection carries over. The run with the button enabled
  // proves that the drag does hit bars.
  const auto selectedAfterDrag = [](bool disabled) {
    HistogramPlot plot;
    plot.setData({0, 1, 1, 2});
    if (disabled) plot.disableLeftButton();
    tavri::test::showAndExpose(plot);
    vtkOwnChartXY& chart = plot.getHistogramChart();
    // From inside the axes over the bars at 1 and 2.
    const auto from = tavri::test::chartPixelOf(&chart, 0.5, 1.9);
    const auto to = tavri::test::chartPixelOf(&chart, 2.5, -0.5);
    tavri::test::dragInChart(plot, from, to, 0);
    vtkIdTypeArray* selection = chart.GetPlot(0)->GetSelection();
    // A plot without a selection array counts as nothing selected.
    return selection ? selection->GetNumberOfTuples() : 0;
  };
  EXPECT_GT(selectedAfterDrag(false), 0);
  EXPECT_EQ(selectedAfterDrag(true), 0);
}

TEST(HistogramPlot, BookmarksKeepTheRangesAndReadMissingValuesAsZero) {
  HistogramPlot plot;
  plot.setData({0, 10});
  tavri::test::showAndExpose(plot);
  // These values are exact in binary and short as text, so they can be compared exactly after the
  // way through strings.
  plot.getHistogramChart().SetAxesRanges(1, 3, 0.25, 0.75);
  tavri::ms::MetaInformation info;
  plot.saveToBookmark(info);
  EXPECT_EQ(info.getValue("HistogramPlot/xMin"), "1");
  EXPECT_EQ(info.getValue("HistogramPlot/yMax"), "0.75");
  // The zoom is reset first so that the ranges found below can only come from the bookmark.
  plot.resetZoom();
  plot.restoreBookmark(info);
  vtkAxis* x = plot.getHistogramChart().GetAxis(vtkAxis::BOTTOM);
  vtkAxis* y = plot.getHistogramChart().GetAxis(vtkAxis::LEFT);
  EXPECT_EQ(x->GetMinimum(), 1);
  EXPECT_EQ(x->GetMaximum(), 3);
  EXPECT_EQ(y->GetMinimum(), 0.25);
  EXPECT_EQ(y->GetMaximum(), 0.75);

  // The missing minimum becomes 0 and does not stay at 1, while the other three values are still
  // applied.
  info.removeValue("HistogramPlot/xMin");
  plot.restoreBookmark(info);
  EXPECT_EQ(x->GetMinimum(), 0);
  EXPECT_EQ(x->GetMaximum(), 3);
}

}  // namespace
