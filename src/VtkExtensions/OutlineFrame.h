#pragma once

#include <array>
#include <optional>

#include <vtkSmartPointer.h>

class vtkActor;
class vtkFloatArray;
class vtkLookupTable;
class vtkPoints;
class vtkPolyData;

/// One line actor that outlines a quadrilateral given by four corners or an axis-aligned box
/// given by bounds, in one flat colour with its alpha. A value held by its view.
class OutlineFrame {
public:
  /// Hidden, line width 2, half-transparent red; nothing is drawn before the first outline.
  OutlineFrame();

  /// The quadrilateral corner 0, 1, 2, 3 at z = 0.
  void setCorners(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);
  /// xmin, xmax, ymin, ymax, zmin, zmax: the box's front rectangle, and with a depth its back
  /// and the four edges between. Corner 0 becomes the box origin.
  void setBounds(const double* bounds);
  /// Takes effect with the next outline.
  void setColor(double r, double g, double b, double a);
  void setVisible(bool visible);
  /// Corner 1, 2 or 3, corner 0 for any other index.
  std::array<double, 3> getCorner(int index) const;
  vtkSmartPointer<vtkActor> getActor() const { return actor_; }

private:
  void beginLines();
  void addLine(const std::array<double, 3>& from, const std::array<double, 3>& to);
  void endLines();

  bool visible_ = false;
  vtkSmartPointer<vtkActor> actor_;
  vtkSmartPointer<vtkPoints> points_;
  vtkSmartPointer<vtkPolyData> lines_;
  vtkSmartPointer<vtkFloatArray> scalars_;
  vtkSmartPointer<vtkLookupTable> table_;
  long long nextPointId_ = 0;
  double width_ = 1;
  double height_ = 1;
  double depth_ = 0;
  std::array<std::array<double, 3>, 4> corners_{};
  std::array<double, 4> color_{1, 0, 0, 0.5};
  /// The bounds and colour of the box drawn now: the views set the same box at every render.
  std::optional<std::array<double, 10>> drawnBox_;
  /// The corners and colour of the quadrilateral drawn now: the stack view sets its visible
  /// area at every render.
  std::optional<std::array<double, 12>> drawnCorners_;
};
