/*
 * Tests the plot base through a small subclass that joins one chart, one table and one red line.
 * What the base does is read back in two ways: as pixels near pure red in a picture of the chart,
 * and as properties of the chart itself, such as axis ranges, titles, font sizes and pen widths.
 * The picture and drag tests work with screen pixels and so show and expose the widget first; the
 * font, width and title tests run on a plot that is not shown.
 */
#include "src/VtkExtensions/Plots/VtkPlotBase.h"

#include <QImage>
#include <QVTKOpenGLNativeWidget.h>

#include <vtkAxis.h>
#include <vtkContextMouseEvent.h>
#include <vtkContextScene.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPen.h>
#include <vtkPlot.h>
#include <vtkTable.h>
#include <vtkTextProperty.h>

#include <gtest/gtest.h>

#include "Common/VtkImageFiles.h"
#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"

namespace {

// The base with the simplest chart of its own: a thick red line from (0, 0) to (10, 10),
// panned with the right button.
class VtkPlotBaseTestChart : public VtkPlotBase {
public:
  VtkPlotBaseTestChart() {
    chart->SetActionToButton(vtkChart::PAN, vtkContextMouseEvent::RIGHT_BUTTON);
    registerChart(chart);
    getScene()->AddItem(chart);
    vtkNew<vtkFloatArray> x;
    x->SetName("x");
    vtkNew<vtkFloatArray> y;
    y->SetName("y");
    table->AddColumn(x);
    table->AddColumn(y);
    // The columns go in before the row count is set, because the table resizes only the columns it
    // already has.
    table->SetNumberOfRows(2);
    for (int row = 0; row < 2; ++row) {
      table->SetValue(row, 0, 10.0 * row);
      table->SetValue(row, 1, 10.0 * row);
    }
    line = chart->AddPlot(vtkChart::LINE);
    line->SetInputData(table, 0, 1);
    line->SetColor(255, 0, 0, 255);
    // Must differ from the 3 given to setLineWidth in a later test, which checks that this width
    // stays.
    line->SetWidth(6);
  }

  vtkNew<vtkOwnChartXY> chart;
  vtkNew<vtkTable> table;
  // The chart owns the plot; this pointer is only good while the chart keeps it.
  vtkPlot* line = nullptr;
};

int VtkPlotBaseTestRedPixels(const QImage& picture) {
  return tavri::test::countNear(picture, qRgb(255, 0, 0), 60, picture.rect());
}

TEST(VtkPlotBase, APictureOfAnySizeHoldsTheChartAndLeavesTheScreenAsItWas) {
  VtkPlotBaseTestChart plot;
  tavri::test::showAndExpose(plot);
  // A widget without an area would make the pixel counts and the before and after comparison
  // meaningless, so the test stops here.
  ASSERT_GT(plot.getRenderWidget()->width(), 0);
  ASSERT_GT(plot.getRenderWidget()->height(), 0);
  const QImage before = tavri::test::chartOnScreen(plot);
  ASSERT_GT(VtkPlotBaseTestRedPixels(before), 100) << "the line is on screen";

  const auto image = plot.renderToImage(800, 600);
  int dims[3] = {0, 0, 0};
  image->GetDimensions(dims);
  EXPECT_EQ(dims[0], 800);
  EXPECT_EQ(dims[1], 600);
  EXPECT_EQ(dims[2], 1);
  EXPECT_EQ(image->GetNumberOfScalarComponents(), 3);
  const QImage picture = vtkImageToQImage(image);
  tavri::test::keepPicture(picture, "VtkPlotBase-800x600");
  // The line runs from corner to corner of the plot area, over most of the picture's diagonal.
  EXPECT_GT(VtkPlotBaseTestRedPixels(picture), 2 * VtkPlotBaseTestRedPixels(before));
  EXPECT_EQ(qRed(picture.pixel(5, 5)), 255) << "white around the chart";
  EXPECT_EQ(qGreen(picture.pixel(5, 5)), 255);
  // QImage counts rows downwards, so y from 300 to 599 is the lower half. The rising line has to
  // show in the lower left and the upper right quarter; a picture turned upside down would have it
  // in the other two.
  const QImage lowerLeft = picture.copy(0, 300, 400, 300);
  const QImage upperRight = picture.copy(400, 0, 400, 300);
  EXPECT_GT(VtkPlotBaseTestRedPixels(lowerLeft), 100);
  EXPECT_GT(VtkPlotBaseTestRedPixels(upperRight), 100);

  const QImage after = tavri::test::chartOnScreen(plot);
  tavri::test::keepPicture(after, "VtkPlotBase-screenAfterPicture");
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(after, before);
}

TEST(VtkPlotBase, FontSizeAndLineWidthReachTitlesLabelsAndTheLeftAndBottomAxes) {
  VtkPlotBaseTestChart plot;
  // A size set as 8 is held by the chart as 12, so the number given to setFontSize is not the one
  // to expect from the text properties.
  plot.setFontSize(8);
  vtkChart& chart = *plot.chart;
  for (int axis : {vtkAxis::LEFT, vtkAxis::BOTTOM}) {
    EXPECT_EQ(chart.GetAxis(axis)->GetTitleProperties()->GetFontSize(), 12) << axis;
    EXPECT_EQ(chart.GetAxis(axis)->GetLabelProperties()->GetFontSize(), 12) << axis;
  }
  EXPECT_EQ(chart.GetTitleProperties()->GetFontSize(), 12);

  // Taken before the call, so that the test does not depend on VTK's default pen width.
  const float topWidth = chart.GetAxis(vtkAxis::TOP)->GetPen()->GetWidth();
  const float rightWidth = chart.GetAxis(vtkAxis::RIGHT)->GetPen()->GetWidth();
  plot.setLineWidth(3);
  EXPECT_EQ(plot.getLineWidth(), 3);
  EXPECT_EQ(chart.GetAxis(vtkAxis::LEFT)->GetPen()->GetWidth(), 3.0f);
  EXPECT_EQ(chart.GetAxis(vtkAxis::BOTTOM)->GetPen()->GetWidth(), 3.0f);
  EXPECT_EQ(chart.GetAxis(vtkAxis::TOP)->GetPen()->GetWidth(), topWidth);
  EXPECT_EQ(chart.GetAxis(vtkAxis::RIGHT)->GetPen()->GetWidth(), rightWidth);
  EXPECT_EQ(plot.line->GetWidth(), 6.0f) << "the data plots are the subclasses' own";
}

TEST(VtkPlotBase, AxisTitlesCountXFirstAndIgnoreOtherAxes) {
  VtkPlotBaseTestChart plot;
  plot.setAxisTitle("Intensity", 0);
  plot.setAxisTitle("Count", 1);
  // Only 0 (bottom) and 1 (left) name an axis. Indices on either side of them must be dropped
  // without touching the top and right titles.
  plot.setAxisTitle("Nothing", 2);
  plot.setAxisTitle("Nothing", -1);
  EXPECT_EQ(plot.chart->GetAxis(vtkAxis::BOTTOM)->GetTitle(), "Intensity");
  EXPECT_EQ(plot.chart->GetAxis(vtkAxis::LEFT)->GetTitle(), "Count");
  EXPECT_EQ(plot.chart->GetAxis(vtkAxis::TOP)->GetTitle(), "");
  EXPECT_EQ(plot.chart->GetAxis(vtkAxis::RIGHT)->GetTitle(), "");

  plot.setTitle("My plot");
  EXPECT_EQ(plot.getTitle(), "My plot");
  EXPECT_EQ(plot.chart->GetTitle(), "My plot");
  EXPECT_EQ(plot.chart->GetTitleProperties()->GetVerticalJustification(), VTK_TEXT_TOP);
}

TEST(VtkPlotBase, AMiddleButtonDragPansLikeARightButtonDragAndResetZoomReturns) {
  // Each call makes a fresh plot, so one drag cannot influence the other. Both vectors hold x
  // minimum, x maximum, y minimum and y maximum, first after the drag and then after the reset.
  const auto rangesAfterDrag = [](int button) {
    VtkPlotBaseTestChart plot;
    tavri::test::showAndExpose(plot);
    const auto from = tavri::test::chartPixelOf(plot, 5, 5);
    const auto to = tavri::test::chartPixelOf(plot, 4.5, 4.75);
    tavri::test::dragInChart(plot, from, to, button);
    vtkAxis* x = plot.chart->GetAxis(vtkAxis::BOTTOM);
    vtkAxis* y = plot.chart->GetAxis(vtkAxis::LEFT);
    std::vector<double> ranges{x->GetMinimum(), x->GetMaximum(), y->GetMinimum(), y->GetMaximum()};
    plot.resetZoom();
    std::vector<double> reset{x->GetMinimum(), x->GetMaximum(), y->GetMinimum(), y->GetMaximum()};
    return std::make_pair(ranges, reset);
  };
  const auto [middle, middleReset] = rangesAfterDrag(1);
  const auto [right, rightReset] = rangesAfterDrag(2);
  ASSERT_EQ(middle.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(middle[i], right[i], 1e-9) << i;
  // Dragged by (−0.5, −0.25) in data units (within the axes' limits): the view moves the other way.
  EXPECT_NEAR(middle[0] - middleReset[0], 0.5, 0.05);
  // From y 5 to 4.75 the drag goes down, so the lower end of the y range rises by 0.25.
  EXPECT_NEAR(middle[2] - middleReset[2], 0.25, 0.05);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(middleReset[i], rightReset[i], 1e-9) << i;
}

}  // namespace
