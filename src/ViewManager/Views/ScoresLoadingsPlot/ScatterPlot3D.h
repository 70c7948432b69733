#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <vector>

#include "src/ViewManager/Views/AbstractVtkView.h"

class vtkActor;
class vtkCubeAxesActor;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkVertexGlyphFilter;

/// A rotatable cloud of points, one vertex each, inside a labelled axes box. A drag with the
/// right button rotates, the left button does nothing; "plus" and "minus" zoom, the arrow keys
/// pan and, with Ctrl, turn the camera by the turn rate.
class ScatterPlot3D : public AbstractVtkView {
  Q_OBJECT

public:
  explicit ScatterPlot3D(QWidget* parent = nullptr);
  ~ScatterPlot3D() override;

  /// The cloud becomes exactly these points, all blue, inside a box around them in which no
  /// side is shorter than a quarter of the longest. Vectors of unequal length change nothing;
  /// empty ones empty the cloud and keep the box.
  void setData(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z);
  /// One colour per point, in point order; any other count changes nothing.
  void setColors(const std::vector<QColor>& colors);
  /// axis 0 x, 1 y, 2 z; any other changes nothing.
  void setAxisTitle(const QString& title, int axis);
  /// Looks from (100, 0, 100) at the origin, then fits what is shown.
  void resetCamera() override;
  void prepareCapture(bool) override {}

  vtkIdType getPointCount() const;
  /// The colour of each point as drawn.
  std::vector<QColor> getPointColors() const;
  /// x min, x max, y min, y max, z min, z max of the axes box.
  std::array<double, 6> getAxesBounds() const;
  QString getAxisTitle(int axis) const;
  vtkRenderer* getRenderer() const;
  QVTKOpenGLNativeWidget* getRenderWidget() const { return renderWidget_; }

public Q_SLOTS:
  virtual void resetZoom();
  virtual void onMouseMove(vtkObject*);
  virtual void onLeftButtonPress(vtkObject*);
  virtual void onLeftButtonRelease(vtkObject*);
  virtual void onRightButtonPress(vtkObject*);
  virtual void onRightButtonRelease(vtkObject*);
  virtual void onKeyPress(vtkObject*);

private:
  void pan(double dx, double dy);

  vtkSmartPointer<vtkActor> pointActor_;
  vtkSmartPointer<vtkCubeAxesActor> axesActor_;
  vtkSmartPointer<vtkPolyData> points_;
  vtkSmartPointer<vtkVertexGlyphFilter> glyphs_;
  vtkSmartPointer<vtkPolyDataMapper> mapper_;
};
