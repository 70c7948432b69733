#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include <vtkSmartPointer.h>  // for the handles the charts share

class QVTKOpenGLNativeWidget;
class vtkChart;
class vtkContextInteractorStyle;
class vtkContextScene;
class vtkContextView;
class vtkEventQtSlotConnect;
class vtkImageData;
class vtkObject;
class vtkRenderWindowInteractor;
class vtkRenderer;

namespace Ui {
class VtkPlotBase;
}

/// A widget showing one VTK context chart: the render widget with its context view, renderer,
/// interactor and interaction style, and what every chart shares (line width, font size,
/// titles, zoom reset, pictures of any size). The chart itself is made by the subclass, which
/// adds it to the scene and, when the base's operations are to act on it, registers it.
/// The middle button does what the right button does.
class VtkPlotBase : public QWidget {
  Q_OBJECT

public:
  explicit VtkPlotBase(QWidget* parent = nullptr);
  ~VtkPlotBase() override;

  /// axis 0 is the x axis (the chart's bottom axis), 1 the y axis (its left axis); any other
  /// value changes no title. Repaints.
  void setAxisTitle(const QString& title, int axis);
  /// The chart title, aligned to its top. Repaints.
  void setTitle(const QString& title);
  QString getTitle() const { return title_; }
  /// The axes return to the extent of the data.
  void resetZoom();
  /// The scene rendered off screen at that size: RGB, rows from the bottom up. The on-screen
  /// chart draws as before afterwards.
  vtkSmartPointer<vtkImageData> renderToImage(int width, int height);

  /// The last width given to setLineWidth; 1 before.
  double getLineWidth() const { return lineWidth_; }
  QVTKOpenGLNativeWidget* getRenderWidget() const { return renderWidget_; }
  vtkRenderWindowInteractor* getInteractor() const;
  vtkContextScene* getScene() const;
  /// The registered chart; null for a chart that keeps its own.
  vtkChart* getChart() const;

public Q_SLOTS:
  /// The pens of the left and bottom axes; subclasses redraw their plots with it.
  virtual void setLineWidth(int lineWidth);
  /// size + 4 for both axis titles, both tick-label sets and the chart title.
  virtual void setFontSize(int fontSize);
  void onMiddleButtonRelease(vtkObject*);
  void onMiddleButtonPress(vtkObject*);

protected:
  void registerChart(vtkChart* chart);
  /// Renders the chart into the widget now.
  void repaintChart();
  // What setAxisTitle, setTitle and resetZoom do, for a chart the subclass keeps itself.
  void setAxisTitleOf(vtkChart* chart, const QString& title, int axis);
  void setTitleOf(vtkChart* chart, const QString& title);
  void resetZoomOf(vtkChart* chart);

  QVTKOpenGLNativeWidget* renderWidget_ = nullptr;
  vtkSmartPointer<vtkRenderer> renderer_;
  vtkSmartPointer<vtkContextView> contextView_;
  vtkSmartPointer<vtkRenderWindowInteractor> interactor_;
  vtkSmartPointer<vtkContextInteractorStyle> interactionStyle_;
  vtkSmartPointer<vtkEventQtSlotConnect> connections_;

private:
  std::unique_ptr<Ui::VtkPlotBase> ui_;
  vtkSmartPointer<vtkChart> chart_;
  double lineWidth_ = 1.0;
  double fontSize_ = 0.0;
  QString title_ = QStringLiteral("plot");
};
