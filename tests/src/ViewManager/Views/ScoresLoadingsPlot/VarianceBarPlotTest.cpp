// The explained-variance bars at their default size, read back from the chart and the screen.
#include <QImage>

#include <vtkAxis.h>
#include <vtkChartXY.h>
#include <vtkDoubleArray.h>
#include <vtkIdTypeArray.h>
#include <vtkPlot.h>
#include <vtkStringArray.h>
#include <vtkVector.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/Model/ComponentAnalysisModel.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/VarianceBarPlot.h"
#include "tests/src/ViewManager/Views/ScoresLoadingsPlot/ScoresTestProject.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"

namespace {

// Being a member of the derived fixture, the plot is destroyed before the project's model that it
// was given.
class VarianceBarPlotTest : public tavri::test::ScoresTestProject {
protected:
  // The base builds the project first; each test then chooses the analysis to show.
  void SetUp() override {
    ScoresTestProject::SetUp();
    plot_.setModel(&model_.getComponentAnalysisModel());
    plot_.setShown(true);
    tavri::test::showAndExpose(plot_);
  }
  vtkChartXY& chart() { return plot_.getBarChart(); }
  // Bottom minimum and maximum, then left minimum and maximum, in one array so that a test can
  // compare all four at once.
  std::array<double, 4> ranges() {
    return {chart().GetAxis(vtkAxis::BOTTOM)->GetMinimum(), chart().GetAxis(vtkAxis::BOTTOM)->GetMaximum(),
            chart().GetAxis(vtkAxis::LEFT)->GetMinimum(), chart().GetAxis(vtkAxis::LEFT)->GetMaximum()};
  }

  VarianceBarPlot plot_;
};

// The variances 3 and 1 sum to 4, so the shares are 3/4 = 75% and 1/4 = 25%.
TEST_F(VarianceBarPlotTest, VariancesThreeAndOneGiveBarsOf75And25AndACumulativeLineTo100) {
  showAnalysis(pca2_);
  ASSERT_TRUE(plot_.isVisible());
  ASSERT_GT(plot_.getRenderWidget()->height(), 0);
  ASSERT_EQ(chart().GetNumberOfPlots(), 3);
  vtkPlot* bars = chart().GetPlot(0);
  EXPECT_EQ(tavri::test::plotColumn(bars, 0), (std::vector<double>{1, 2}));
  EXPECT_EQ(tavri::test::plotColumn(bars, 1), (std::vector<double>{75, 25}));
  // The running sum of the shares: 75, then 75 + 25 = 100.
  EXPECT_EQ(tavri::test::plotColumn(bars, 2), (std::vector<double>{75, 100}));
  // The point index counts from 0 while the text counts components from 1, so index 1 must read as
  // component 2.
  EXPECT_EQ(bars->GetTooltipLabel(vtkVector2d(2, 25), 1, -1), "Component 2 explains 25% of the data");
  EXPECT_EQ(chart().GetPlot(2)->GetTooltipLabel(vtkVector2d(2, 100), 1, -1),
            "The first 2 components explain 100% of the data");
  vtkAxis* x = chart().GetAxis(vtkAxis::BOTTOM);
  EXPECT_DOUBLE_EQ(x->GetMinimum(), 0);
  // The axis reaches one unit beyond the components 1 and 2 on either side, leaving room for the
  // full width of both bars.
  EXPECT_DOUBLE_EQ(x->GetMaximum(), 3);
  vtkDoubleArray* ticks = x->GetTickPositions();
  ASSERT_EQ(ticks->GetNumberOfTuples(), 2);
  EXPECT_EQ(ticks->GetValue(0), 1);
  EXPECT_EQ(ticks->GetValue(1), 2);
  EXPECT_EQ(x->GetTitle(), "Component");
  EXPECT_EQ(chart().GetAxis(vtkAxis::LEFT)->GetTitle(), "Percentage Explained");

  // The bars in blue where the user looks: the first up to 75, the second only up to 25.
  const QImage screen = tavri::test::chartOnScreen(plot_);
  tavri::test::keepPicture(screen, "VarianceBarPlot");
  // Chart pixels count upwards from the bottom and image rows downwards from the top, hence the
  // flip. The result is a square of 5 × 5 pixels centred on the chart point.
  const auto around = [&](double px, double py) {
    const auto [sx, sy] = tavri::test::chartPixelOf(&chart(), px, py);
    return QRect(QPoint(sx, screen.height() - 1 - sy) - QPoint(2, 2), QSize(5, 5));
  };
  const QRgb blue = qRgb(0, 0, 255);
  // More than 20 of the square's 25 pixels must be close to blue, which leaves a few for blending
  // or a line drawn across.
  EXPECT_GT(tavri::test::countNear(screen, blue, 60, around(1, 50)), 20);
  EXPECT_GT(tavri::test::countNear(screen, blue, 60, around(2, 12)), 20);
  // At 50 the second bar, which ends at 25, must have left the background free.
  EXPECT_EQ(tavri::test::countNear(screen, blue, 60, around(2, 50)), 0);
}

// The variances fall from 100 to 1, so each component has a share above zero and a bar of its own.
TEST_F(VarianceBarPlotTest, AHundredComponentsKeepTheirTicksAndLabelsThatNeverOverlap) {
  std::vector<double> latent;
  for (int i = 0; i < 100; ++i) latent.push_back(100.0 - i);
  showAnalysis(addPca("Hundred", 100, latent));
  ASSERT_TRUE(plot_.isVisible());
  ASSERT_GT(plot_.getRenderWidget()->height(), 0);
  vtkAxis* x = chart().GetAxis(vtkAxis::BOTTOM);
  ASSERT_EQ(x->GetTickPositions()->GetNumberOfTuples(), 100);
  EXPECT_EQ(x->GetTickPositions()->GetValue(99), 100);

  // Where the user reads the labels: the band below the axis line and its ticks, between the
  // first and the last bar. Columns with ink there form one run per label that stands alone.
  const QImage screen = tavri::test::chartOnScreen(plot_);
  tavri::test::keepPicture(screen, "VarianceBarPlotHundred");
  const double bottom = chart().GetAxis(vtkAxis::LEFT)->GetMinimum();
  // Half a unit outside the first and last bar centres, so the labels centred under components 1
  // and 100 have room within the band.
  const auto [left, axisY] = tavri::test::chartPixelOf(&chart(), 0.5, bottom);
  const int right = tavri::test::chartPixelOf(&chart(), 100.5, bottom).first;
  const int axisRow = screen.height() - 1 - axisY;
  std::vector<bool> ink(static_cast<std::size_t>(right - left + 1), false);
  for (int column = left; column <= right; ++column) {
    // Starting 9 rows below the axis line leaves out the tick marks, which would otherwise count
    // as ink in every labelled column. The upper bound keeps the reading inside the image.
    for (int row = axisRow + 9; row < std::min(screen.height(), axisRow + 30); ++row) {
      if (qGray(screen.pixel(column, row)) < 128) ink[static_cast<std::size_t>(column - left)] = true;
    }
  }
  int runs = 0;
  for (std::size_t c = 0; c < ink.size(); ++c) {
    // Digits of one label stand a pixel or two apart.
    if (ink[c] && (c < 3 || !(ink[c - 1] || ink[c - 2] || ink[c - 3]))) ++runs;
  }
  // A tick may carry an empty label, so the 100 ticks say nothing about how many labels are drawn;
  // only texts with content count.
  int labelled = 0;
  for (vtkIdType i = 0; i < x->GetTickLabels()->GetNumberOfValues(); ++i) {
    if (!x->GetTickLabels()->GetValue(i).empty()) ++labelled;
  }
  // Without this lower bound, a chart with no labels at all would pass the comparison below as 0
  // == 0.
  EXPECT_GE(labelled, 5);
  // Labels that touch or overlap merge into one run, which would leave fewer runs than labels.
  EXPECT_EQ(runs, labelled);
}

// Visibility needs both the flag and an analysis with variances: the NMF fails the second
// condition, and the last step fails the first while the variances are there.
TEST_F(VarianceBarPlotTest, AnAnalysisWithoutVariancesHidesThePlotWhateverTheFlagSays) {
  showAnalysis(pca2_);
  EXPECT_TRUE(plot_.isVisible());
  showAnalysis(nmf_);
  EXPECT_FALSE(plot_.isVisible());
  // The bars of the PCA shown before must be gone too, not merely hidden with the widget.
  EXPECT_EQ(chart().GetNumberOfPlots(), 0);
  plot_.setShown(true);
  EXPECT_FALSE(plot_.isVisible());
  showAnalysis(pca2_);
  plot_.setShown(false);
  EXPECT_FALSE(plot_.isVisible());
}

// A share is a variance divided by the sum, and 0/0 has no value to draw. The analysis does have
// variances, so the plot stays visible but empty.
TEST_F(VarianceBarPlotTest, VariancesSummingToZeroDrawNoBars) {
  showAnalysis(addPca("No variance", 2, {0, 0}));
  EXPECT_TRUE(plot_.isVisible());
  EXPECT_EQ(chart().GetNumberOfPlots(), 0);
}

TEST_F(VarianceBarPlotTest, TheWheelAndTheButtonsLeaveTheChartAsItIs) {
  showAnalysis(pca_);
  // The chart lays out its axes when it is painted, so it is drawn before ranges and pixel
  // positions are read.
  tavri::test::chartOnScreen(plot_);
  const auto before = ranges();
  const auto middle = tavri::test::chartPixelOf(&chart(), 2, 40);
  const auto corner = tavri::test::chartPixelOf(&chart(), 2.8, 90);
  tavri::test::wheelInChart(plot_, middle, true);
  tavri::test::wheelInChart(plot_, middle, false);
  // The drag spans a real rectangle, from (2, 40) to (2.8, 90), so a zoom, a pan or a selection by
  // any of the three buttons would show in the checks below.
  for (int button : {0, 1, 2}) tavri::test::dragInChart(plot_, middle, corner, button);
  EXPECT_EQ(ranges(), before);
  for (int p = 0; p < chart().GetNumberOfPlots(); ++p) {
    // A plot nothing was ever selected in may have no selection array; null and empty both mean no
    // selection.
    vtkIdTypeArray* selection = chart().GetPlot(p)->GetSelection();
    EXPECT_TRUE(!selection || selection->GetNumberOfTuples() == 0) << "plot " << p;
  }
}

}  // namespace
