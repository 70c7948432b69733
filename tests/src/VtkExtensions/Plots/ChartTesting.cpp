/*
 * Drives plot widgets the way a user does and reads back what they drew. Qt widgets get key and
 * mouse events through QTest, while gestures inside a chart are VTK events invoked on the plot's
 * interactor at pixels that chartPixelOf works out from data coordinates. Results come from the
 * plots' input tables or from the pixels of the grabbed framebuffer. A pixel holds only for the
 * axis ranges and widget size of the moment, so show the widget first and work the pixel out just
 * before the gesture.
 */
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"

#include <QAction>
#include <QComboBox>
#include <QRect>
#include <QToolBar>
#include <QTest>
#include <QWidget>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkAbstractArray.h>
#include <vtkChartXY.h>
#include <vtkCommand.h>
#include <vtkContextTransform.h>
#include <vtkImageData.h>
#include <vtkPlot.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkStringArray.h>
#include <vtkTable.h>
#include <vtkTransform2D.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "src/VtkExtensions/Plots/VtkPlotBase.h"

namespace tavri::test {

void showAndExpose(QWidget& widget) {
  widget.show();
  // A failed ASSERT leaves only this helper, which must return void for it; the calling test runs
  // on with the failure recorded.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

void chooseWithKeys(QComboBox& box, int index) {
  ASSERT_TRUE(box.isVisible() && box.isEnabled() && box.height() > 0) << box.objectName().toStdString();
  // The direction is chosen anew before each press. The limit of 100 ends the loop when the keys
  // cannot reach the index, for example one past the last item, and the check below reports it.
  for (int presses = 0; box.currentIndex() != index && presses < 100; ++presses) {
    QTest::keyClick(&box, box.currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
  }
  ASSERT_EQ(box.currentIndex(), index);
}

void clickInToolBar(QToolBar& toolBar, QAction* action) {
  QWidget* button = toolBar.widgetForAction(action);
  // widgetForAction gives null for an action that is not in the tool bar, so the pointer is tested
  // before the rest.
  ASSERT_TRUE(button && button->isVisible() && button->isEnabled() && button->width() > 0)
      << action->objectName().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

QImage chartOnScreen(VtkPlotBase& plot) {
  return plot.getRenderWidget()->grabFramebuffer();
}

void keepPicture(const QImage& picture, const QString& name) {
  EXPECT_TRUE(picture.save(QStringLiteral(TAVRI_PLOTS_TEST_OUTPUT_DIR "/") + name + ".png")) << name.toStdString();
}

std::pair<int, int> chartPixelOf(vtkChartXY* chart, double x, double y) {
  const double data[2] = {x, y};
  double scene[2];
  // Index 0 is the bottom-left corner's transform; points plotted against other axes would need
  // another one.
  chart->GetTransforms()[0]->GetTransform()->TransformPoints(data, scene, 1);
  return {static_cast<int>(std::lround(scene[0])), static_cast<int>(std::lround(scene[1]))};
}

std::pair<int, int> chartPixelOf(VtkPlotBase& plot, double x, double y) {
  return chartPixelOf(vtkChartXY::SafeDownCast(plot.getChart()), x, y);
}

namespace {

void chartTestingButton(vtkRenderWindowInteractor* interactor, int button, bool press) {
  // The button number indexes both arrays unchecked, so it must be 0, 1 or 2.
  static const unsigned long presses[] = {vtkCommand::LeftButtonPressEvent, vtkCommand::MiddleButtonPressEvent,
                                          vtkCommand::RightButtonPressEvent};
  static const unsigned long releases[] = {vtkCommand::LeftButtonReleaseEvent, vtkCommand::MiddleButtonReleaseEvent,
                                           vtkCommand::RightButtonReleaseEvent};
  interactor->InvokeEvent(press ? presses[button] : releases[button]);
}

}  // namespace

void dragInChart(VtkPlotBase& plot, std::pair<int, int> from, std::pair<int, int> to, int button) {
  vtkRenderWindowInteractor* interactor = plot.getInteractor();
  // The position is set before each event because the handlers read it from the interactor. The
  // zeros mean that neither Ctrl nor Shift is held.
  interactor->SetEventInformation(from.first, from.second, 0, 0);
  interactor->InvokeEvent(vtkCommand::MouseMoveEvent);
  chartTestingButton(interactor, button, true);
  interactor->SetEventInformation(to.first, to.second, 0, 0);
  interactor->InvokeEvent(vtkCommand::MouseMoveEvent);
  chartTestingButton(interactor, button, false);
}

void hoverInChart(VtkPlotBase& plot, std::pair<int, int> at) {
  vtkRenderWindowInteractor* interactor = plot.getInteractor();
  interactor->SetEventInformation(at.first, at.second, 0, 0);
  interactor->InvokeEvent(vtkCommand::MouseMoveEvent);
}

void wheelInChart(VtkPlotBase& plot, std::pair<int, int> at, bool forward) {
  vtkRenderWindowInteractor* interactor = plot.getInteractor();
  interactor->SetEventInformation(at.first, at.second, 0, 0);
  interactor->InvokeEvent(forward ? vtkCommand::MouseWheelForwardEvent : vtkCommand::MouseWheelBackwardEvent);
}

std::vector<double> plotColumn(vtkPlot* plot, int column) {
  std::vector<double> values;
  vtkTable* table = plot->GetInput();
  if (!table) return values;
  for (vtkIdType row = 0; row < table->GetNumberOfRows(); ++row) values.push_back(table->GetValue(row, column).ToDouble());
  return values;
}

std::vector<std::string> plotTexts(vtkPlot* plot, const char* columnName) {
  std::vector<std::string> texts;
  vtkTable* table = plot->GetInput();
  // No table, no such column and a column that holds no strings all end in the same empty result.
  auto* column = table ? vtkStringArray::SafeDownCast(table->GetColumnByName(columnName)) : nullptr;
  if (!column) return texts;
  for (vtkIdType row = 0; row < column->GetNumberOfValues(); ++row) texts.push_back(column->GetValue(row));
  return texts;
}

int countNear(const QImage& picture, QRgb color, int tolerance, const QRect& area) {
  int count = 0;
  // Clipping keeps pixel() inside the picture; an area wholly outside leaves an empty rectangle
  // and the count 0.
  const QRect inside = area.intersected(picture.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb p = picture.pixel(x, y);
      // Each channel must be within the tolerance by itself: with 10 around (255, 0, 0), (245, 10,
      // 0) counts and (244, 0, 0) does not.
      if (std::abs(qRed(p) - qRed(color)) <= tolerance && std::abs(qGreen(p) - qGreen(color)) <= tolerance &&
          std::abs(qBlue(p) - qBlue(color)) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

}  // namespace tavri::test
