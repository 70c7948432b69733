// The 2-D scores and loadings chart at its default size: the user selects with the left
// button; the selection is read back from the chart's plots and the central model.
#include <QImage>

#include <vtkChartXY.h>
#include <vtkIdTypeArray.h>
#include <vtkPlot.h>

#include <boost/numeric/interval.hpp>
#include <gtest/gtest.h>

#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/ViewManager/Views/ScoresLoadingsPlot/ScoresTestProject.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"

namespace {

using tavri::test::chartPixelOf;
using tavri::test::dragInChart;

// Shows the 2-D chart on the base fixture's project and selects by mouse drags given in data
// coordinates. The PCA scores lie on a grid, with spot 37 at (7, 3) and spot 58 at (8, 5), so a
// box reaching 0.3 to each side of a grid point takes one spot.
class ScoreLoadingPlotTest : public tavri::test::ScoresTestProject {
protected:
  void SetUp() override {
    ScoresTestProject::SetUp();
    plot_.setModel(&model_.getComponentAnalysisModel());
    tavri::test::showAndExpose(plot_);
    ASSERT_GT(plot_.getRenderWidget()->height(), 0);
  }
  // The cast gives null for a chart of another type, so the chart has to be a vtkChartXY.
  vtkChartXY& chart() { return *vtkChartXY::SafeDownCast(plot_.getChart()); }
  /// A box drag with the left button from one data point to another.
  void select(double x0, double y0, double x1, double y1) {
    dragInChart(plot_, chartPixelOf(plot_, x0, y0), chartPixelOf(plot_, x1, y1), 0);
  }
  vtkIdType rowsOf(int plot) { return chart().GetPlot(plot)->GetInput()->GetNumberOfRows(); }
  // A plot may have no selection array at all, which counts as 0 selected points.
  vtkIdType selectedIn(int plot) {
    vtkIdTypeArray* selection = chart().GetPlot(plot)->GetSelection();
    return selection ? selection->GetNumberOfTuples() : 0;
  }

  ScoreLoadingPlot plot_;
};

TEST_F(ScoreLoadingPlotTest, OneSelectedScoreBecomesTheActiveSpotAndTwoLeaveIt) {
  showAnalysis(pca_);
  plot_.setComponents(0, 1, SCORES, 0);
  ASSERT_EQ(rowsOf(0), 100);
  EXPECT_EQ(plot_.getTitle(), "Scores Plot");
  EXPECT_TRUE(plot_.isSelectionEmpty());
  const auto texts = tavri::test::plotTexts(chart().GetPlot(0), "Spectra Names");
  EXPECT_EQ(texts.at(37), "Spectrum index: 37");

  select(6.7, 3.3, 7.3, 2.7);
  EXPECT_EQ(plot_.getSelectedRows(), (std::set<std::size_t>{37}));
  EXPECT_EQ(model_.getActiveSpot(), 37u);
  EXPECT_FALSE(plot_.isSelectionEmpty());

  // x from 7.7 to 9.3 and y from 4.7 to 5.3 take (8, 5) and (9, 5), the spots 58 and 59.
  select(7.7, 5.3, 9.3, 4.7);
  EXPECT_EQ(plot_.getSelectedRows(), (std::set<std::size_t>{58, 59}));
  EXPECT_EQ(model_.getActiveSpot(), 37u) << "two selected scores leave the active spot";
}

// Plot 0 holds the main series and plot 1 that of B. Spot 37 is selected in both, but the selected
// rows form a set, so it is still a single score and becomes the active spot.
TEST_F(ScoreLoadingPlotTest, ASpotInTheMainSeriesAndItsRegionsSeriesCountsOnce) {
  showRegion(b_);
  showAnalysis(pca_);
  plot_.setComponents(0, 1, SCORES_BY_REGION, 0);
  ASSERT_EQ(chart().GetNumberOfPlots(), 2);
  select(6.7, 3.3, 7.3, 2.7);
  EXPECT_EQ(selectedIn(0), 1);
  EXPECT_EQ(selectedIn(1), 1);
  EXPECT_EQ(plot_.getSelectedRows(), (std::set<std::size_t>{37}));
  EXPECT_EQ(model_.getActiveSpot(), 37u);
}

// A region model takes one plot after the main one even if it has no region, so plot k + 1 belongs
// to region model k. E has one point and the empty model none, so neither gets an ellipse: 4
// series and 2 ellipses make 6 plots.
TEST_F(ScoreLoadingPlotTest, RegionSeriesKeepTheirPlacesAndOnlyCloudsOfTwoOrMoreGetEllipses) {
  showRegion(e_);
  model_.getRegions().add();  // a model without a region
  showRegion(a_);
  showAnalysis(pca_);
  plot_.setComponents(0, 1, SCORES_BY_REGION, 2);
  // main, E, the empty model, A; then the ellipses of the main series and of A.
  ASSERT_EQ(chart().GetNumberOfPlots(), 6);
  EXPECT_EQ(rowsOf(0), 100);
  EXPECT_EQ(rowsOf(1), 1);
  EXPECT_EQ(rowsOf(2), 0);
  EXPECT_EQ(rowsOf(3), 50);
  ASSERT_EQ(plot_.getEllipses().size(), 2u);
  EXPECT_EQ(plot_.getEllipses()[0].name(), "95% error ellipse for Regions");
  EXPECT_EQ(plot_.getEllipses()[1].name(), "95% error ellipse for A");
  // The ellipse is darker than the points of its region: 191 is three quarters of 255, cut to a
  // whole number.
  EXPECT_EQ(plot_.getEllipses()[1].color(), QColor(191, 0, 0));

  // Where the user looks: A's points in red, E's one point in its magenta, the rest grey.
  const QImage screen = tavri::test::chartOnScreen(plot_);
  tavri::test::keepPicture(screen, "ScoreLoadingPlot-ByRegion");
  // Patch of 7 by 7 pixels centred on a data point. Chart positions count from the bottom and
  // image rows from the top, hence the flip.
  const auto around = [&](double x, double y) {
    const auto [sx, sy] = chartPixelOf(plot_, x, y);
    return QRect(QPoint(sx, screen.height() - 1 - sy) - QPoint(3, 3), QSize(7, 7));
  };
  EXPECT_GT(tavri::test::countNear(screen, qRgb(255, 0, 0), 60, around(1, 4)), 0);
  EXPECT_GT(tavri::test::countNear(screen, qRgb(255, 0, 255), 60, around(9, 9)), 0);
  EXPECT_GT(tavri::test::countNear(screen, qRgb(150, 150, 150), 30, around(8, 4)), 0);
  EXPECT_EQ(tavri::test::countNear(screen, qRgb(255, 0, 0), 60, around(8, 4)), 0);

  plot_.setComponents(0, 1, SCORES_BY_REGION, 0);
  EXPECT_EQ(chart().GetNumberOfPlots(), 4) << "level 0 draws no ellipse";
  EXPECT_TRUE(plot_.getEllipses().empty());
}

TEST_F(ScoreLoadingPlotTest, LoadingsCloserThanTheIntervalWidthMeetAtTheMiddleOfTheirOverlap) {
  showAnalysis(pca_);
  plot_.setComponents(0, 1, LOADINGS, 0);
  ASSERT_EQ(rowsOf(0), 6);
  EXPECT_EQ(plot_.getTitle(), "Loadings Plot");
  EXPECT_EQ(tavri::test::plotTexts(chart().GetPlot(0), "m/z values").at(1), "m/z 100.4");
  // Takes the loadings at m/z 100 and 100.4; each becomes one interval, and the two meet near
  // 100.2.
  select(0.8, 1.3, 1.3, 0.8);
  ASSERT_EQ(selectedIn(0), 2);
  const auto& range = model_.getSelectedRange();
  ASSERT_EQ(range.size(), 2u);
  // The stored axis keeps single precision.
  EXPECT_NEAR(range[0].lower(), 99.8, 1e-5);
  // Near 100 neighbouring single precision numbers lie about 0.0000076 apart, so a tolerance of
  // 0.00001 covers the rounding of a stored m/z value.
  EXPECT_NEAR(range[0].upper(), 100.2, 1e-5);
  EXPECT_NEAR(range[1].lower(), 100.2, 1e-5);
  EXPECT_NEAR(range[1].upper(), 100.6, 1e-5);
  EXPECT_LT(range[0].upper(), range[1].lower());
  EXPECT_FALSE(plot_.isSelectionEmpty());
}

TEST_F(ScoreLoadingPlotTest, NothingIsDrawnForOneComponentAndANewAnalysisEmptiesTheChart) {
  showAnalysis(one_);
  plot_.setComponents(0, 0, SCORES, 0);
  EXPECT_EQ(chart().GetNumberOfPlots(), 0);
  showAnalysis(pca_);
  plot_.setComponents(0, 1, SCORES, 1);
  EXPECT_GT(chart().GetNumberOfPlots(), 0);
  // No setComponents follows: the change of analysis by itself clears the series and the ellipse.
  showAnalysis(nmf_);
  EXPECT_EQ(chart().GetNumberOfPlots(), 0);
}

TEST_F(ScoreLoadingPlotTest, AxisRangesGoIntoTheGroupAndAMissingOneResetsTheZoom) {
  showAnalysis(pca_);
  plot_.setComponents(0, 1, SCORES, 0);
  tavri::ms::MetaInformation info;
  info.enterGroup("ScoreLoadingPlot");
  for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"xMin", "2"}, {"xMax", "4"}, {"yMin", "1"}, {"yMax", "3"}}) {
    info.setValue(key, value);
  }
  info.leaveGroup();
  plot_.restoreState(info);
  // In a vtkChartXY axis 1 is the bottom one, here x, and axis 0 the left one, here y.
  EXPECT_DOUBLE_EQ(chart().GetAxis(1)->GetMinimum(), 2);
  EXPECT_DOUBLE_EQ(chart().GetAxis(0)->GetMaximum(), 3);
  tavri::ms::MetaInformation saved;
  plot_.saveState(saved);
  // saveState enters its group itself, so the key carries the group's name in front.
  EXPECT_EQ(saved.getValue("ScoreLoadingPlot/xMax"), "4");

  // A lone xMin is not applied: with the other three keys missing the chart goes back to the data,
  // whose x runs from 0 to 9.
  tavri::ms::MetaInformation partial;
  partial.enterGroup("ScoreLoadingPlot");
  partial.setValue("xMin", "2");
  partial.leaveGroup();
  plot_.restoreState(partial);
  EXPECT_LE(chart().GetAxis(1)->GetMinimum(), 0) << "back to the extent of the data";
  EXPECT_GE(chart().GetAxis(1)->GetMaximum(), 9);
}

}  // namespace
