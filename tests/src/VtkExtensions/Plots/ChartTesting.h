#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <vtkSmartPointer.h>

#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QToolBar;
class QWidget;
class VtkPlotBase;
class vtkChartXY;
class vtkImageData;
class vtkPlot;
class vtkTable;

namespace tavri::test {

/// Shows the widget at its default size as a window of its own and waits until it is exposed.
void showAndExpose(QWidget& widget);
/// The user picks the item with the arrow keys; the box must be visible and enabled.
void chooseWithKeys(QComboBox& box, int index);
/// A click on the action's button in the tool bar, which must be visible and enabled.
void clickInToolBar(QToolBar& toolBar, QAction* action);
/// What the chart's render widget shows now, as the screen shows it (top row first).
QImage chartOnScreen(VtkPlotBase& plot);
/// Saves the picture as "<name>.png" in the test output folder, for a look by eye.
void keepPicture(const QImage& picture, const QString& name);

/// The display pixel (origin bottom left, as VTK counts) of a data point of the chart's
/// bottom-left corner.
std::pair<int, int> chartPixelOf(VtkPlotBase& plot, double x, double y);
std::pair<int, int> chartPixelOf(vtkChartXY* chart, double x, double y);
/// Mouse input through the plot's interactor, as the render widget passes Qt's on: press at one
/// pixel, move, release at another. button: 0 left, 1 middle, 2 right.
void dragInChart(VtkPlotBase& plot, std::pair<int, int> from, std::pair<int, int> to, int button);
void hoverInChart(VtkPlotBase& plot, std::pair<int, int> at);
/// One step of the wheel at the pixel: backward zooms out.
void wheelInChart(VtkPlotBase& plot, std::pair<int, int> at, bool forward);

/// Column `column` of a plot's input table as doubles; the row count of the table.
std::vector<double> plotColumn(vtkPlot* plot, int column);
/// The text of a string column of the plot's input table.
std::vector<std::string> plotTexts(vtkPlot* plot, const char* columnName);
/// How many pixels of the picture are near the colour, within the rectangle.
int countNear(const QImage& picture, QRgb color, int tolerance, const QRect& area);

}  // namespace tavri::test
