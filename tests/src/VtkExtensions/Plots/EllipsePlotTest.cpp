/*
 * Checks error ellipses against covariances that can be worked out by hand. Each test adds point
 * clouds with addErrorEllipse, which only stores an ellipse, then calls drawEllipses to turn the
 * stored ones into plots of the chart and reads the outline back from the plot's table. The
 * semi-axes are expected to be the square roots of the covariance's eigenvalues times a factor
 * that depends on the type.
 */
#include "src/VtkExtensions/Plots/EllipsePlot.h"

#include <vtkPlot.h>
#include <vtkTable.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"

namespace {

// One ellipse type with the factor its semi-axes are scaled by and the text put before the
// ellipse's name; the first field only names the test instance.
struct EllipsePlotTestCase {
  const char* name;
  int type;
  double factor;
  const char* prefix;
};

class EllipsePlotTypes : public testing::TestWithParam<EllipsePlotTestCase> {};

// The square's corners spread by 4/3 in both directions and not together: a circle of radius
// sqrt(4/3) times the type's factor about (1, 1).
TEST_P(EllipsePlotTypes, TheSquaresCornersGiveACircleDrawnFromSixtyFiveRows) {
  EllipsePlot plot;
  // The mean is 1 on both axes and the squared deviations add up to 4, which over n − 1 = 3 gives
  // 4/3; the products of the deviations cancel out.
  plot.addErrorEllipse({0, 2, 0, 2}, {0, 0, 2, 2}, GetParam().type, "square", Qt::red);
  ASSERT_EQ(plot.getEllipses().size(), 1u);
  EXPECT_EQ(plot.getEllipses()[0].name(), std::string(GetParam().prefix) + "square");
  plot.drawEllipses();
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 1);
  vtkPlot* outline = plot.getChart()->GetPlot(0);
  vtkTable* table = outline->GetInput();
  // 64 steps around the ellipse and the first point once more, which closes the outline.
  ASSERT_EQ(table->GetNumberOfRows(), 65);
  EXPECT_STREQ(table->GetColumnName(0), "Ellipse-X-Axis");
  EXPECT_STREQ(table->GetColumnName(1), "Ellipse-Y-Axis");
  EXPECT_EQ(outline->GetTooltipLabelFormat(), std::string(GetParam().prefix) + "square");
  const auto x = tavri::test::plotColumn(outline, 0);
  const auto y = tavri::test::plotColumn(outline, 1);
  // For type 2 this is 1.1547 × 2.4477, about 2.826.
  const double radius = std::sqrt(4.0 / 3) * GetParam().factor;
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(std::hypot(x[i] - 1, y[i] - 1), radius, 1e-5) << i;
  EXPECT_EQ(x[64], x[0]);
  EXPECT_EQ(y[64], y[0]);
}

// The last argument names the instances after the case, so the names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Types, EllipsePlotTypes,
                         testing::Values(EllipsePlotTestCase{"fifty", 1, 1.1789, "50% error ellipse "},
                                         EllipsePlotTestCase{"ninetyFive", 2, 2.4477, "95% error ellipse "},
                                         EllipsePlotTestCase{"ninetyNine", 3, 3.0347, "99% error ellipse "}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call breaks one condition: type 0, a single point, lists of unequal length, a type that
// does not exist, and a coordinate that is no number. All are dropped when added, so drawing finds
// nothing.
TEST(EllipsePlot, NoEllipseWithoutATypeOrASpread) {
  EllipsePlot plot;
  plot.addErrorEllipse({0, 2, 0, 2}, {0, 0, 2, 2}, 0, "none", Qt::red);
  plot.addErrorEllipse({1}, {1}, 2, "one point", Qt::red);
  plot.addErrorEllipse({1, 2}, {1}, 2, "unequal", Qt::red);
  plot.addErrorEllipse({0, 2, 0, 2}, {0, 0, 2, 2}, 7, "unknown type", Qt::red);
  plot.addErrorEllipse({0, NAN}, {0, 1}, 2, "not a number", Qt::red);
  EXPECT_TRUE(plot.getEllipses().empty());
  plot.drawEllipses();
  EXPECT_EQ(plot.getChart()->GetNumberOfPlots(), 0);
}

// Spread 16/3 along (1, 1) and 4/3 along (1, −1): the first point of the outline lies on the
// diagonal at the major semi-axis, the quarter point across it at the minor one.
TEST(EllipsePlot, TheMajorAxisFollowsTheCloudsDirection) {
  EllipsePlot plot;
  // The squares add up to 10 on each axis and the products to 6, so the variances are 10/3 and the
  // covariance is 2; the eigenvalues are 10/3 ± 2.
  plot.addErrorEllipse({-2, 2, -1, 1}, {-2, 2, 1, -1}, 2, "diagonal", Qt::blue);
  plot.drawEllipses();
  vtkPlot* outline = plot.getChart()->GetPlot(0);
  const auto x = tavri::test::plotColumn(outline, 0);
  const auto y = tavri::test::plotColumn(outline, 1);
  const double a = std::sqrt(16.0 / 3) * 2.4477;
  const double b = std::sqrt(4.0 / 3) * 2.4477;
  // Only the equality of x and y is checked, not their sign, as either end of the axis may come
  // first. Row 16 is a quarter of the 64 steps.
  EXPECT_NEAR(x[0], y[0], 1e-4);
  EXPECT_NEAR(std::hypot(x[0], y[0]), a, 1e-4);
  EXPECT_NEAR(x[16], -y[16], 1e-4);
  EXPECT_NEAR(std::hypot(x[16], y[16]), b, 1e-4);
}

// Points on a line: the covariance is singular, its smaller eigenvalue 0 or a rounding error
// below; the ellipse is the segment, never a semi-axis that is no number.
TEST(EllipsePlot, ASingularSpreadGivesAFlatEllipse) {
  EllipsePlot plot;
  plot.addErrorEllipse({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, 2, "line", Qt::blue);
  plot.drawEllipses();
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 1);
  const auto x = tavri::test::plotColumn(plot.getChart()->GetPlot(0), 0);
  const auto y = tavri::test::plotColumn(plot.getChart()->GetPlot(0), 1);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The square root of an eigenvalue just below 0 would be NaN and show up here.
    ASSERT_TRUE(std::isfinite(x[i]) && std::isfinite(y[i])) << i;
    EXPECT_NEAR(x[i], y[i], 1e-5) << i;
  }
}

TEST(EllipsePlot, ClearingForgetsTheEllipsesAndDrawingAddsToTheChart) {
  EllipsePlot plot;
  plot.addErrorEllipse({0, 2, 0, 2}, {0, 0, 2, 2}, 2, "first", Qt::red);
  plot.addErrorEllipse({0, 4, 0, 4}, {0, 0, 4, 4}, 2, "second", QColor(0, 128, 255));
  plot.drawEllipses();
  ASSERT_EQ(plot.getChart()->GetNumberOfPlots(), 2);
  unsigned char rgb[3];
  plot.getChart()->GetPlot(1)->GetColor(rgb);
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[1], 128);
  EXPECT_EQ(rgb[2], 255);
  // Clearing empties the list of ellipses only; the plots already in the chart stay until the
  // chart itself is cleared.
  plot.clearEllipses();
  EXPECT_TRUE(plot.getEllipses().empty());
  EXPECT_EQ(plot.getChart()->GetNumberOfPlots(), 2) << "what is drawn stays";
}

}  // namespace
