#pragma once

#include <QObject>

#include <boost/numeric/ublas/vector.hpp>  // for the vertices in the signal
#include <vtkSmartPointer.h>

#include <cstddef>
#include <vector>

class vtkActor;
class vtkRenderer;

/// Collects the vertices of a new polygon drawn in a view: a rubber band follows the mouse,
/// green while the next vertex is allowed, red while it would make the polygon cross itself,
/// blue while a click would close it.
class vtkDrawPolygon : public QObject {
  Q_OBJECT
public:
  using Point = boost::numeric::ublas::vector<double>;

  vtkDrawPolygon(vtkRenderer* renderer, QObject* parent);
  ~vtkDrawPolygon() override;

  /// A click at world (x, y): closes the polygon near the first vertex, otherwise adds a vertex
  /// unless its segment would cross the polygon.
  void addPoint(double x, double y);
  /// The mouse cursor at world (x, y).
  void setCurrentPoint(double x, double y);
  void removeLastPoint();
  /// Closes the polygon when it has three vertices or more, `distance` (display pixels) is
  /// below 16 and the closing segment crosses nothing.
  bool tryClose(double distance);

  vtkActor* getActor() const;

Q_SIGNALS:
  /// The vertices, first to last; the first is not repeated.
  void polygonClosed(std::vector<boost::numeric::ublas::vector<double>> vertices);

private:
  struct Vertex {
    double x;
    double y;
  };

  double displayDistanceToFirst(double x, double y) const;
  bool crosses(const Vertex& q) const;
  void warn(const QString& text);
  void updatePolyline();

  vtkSmartPointer<vtkActor> actor_;
  vtkSmartPointer<vtkRenderer> renderer_;
  std::vector<Vertex> vertices_;
  Vertex floatingPoint_{0, 0};
  bool closed_ = false;
  std::size_t warningId_ = static_cast<std::size_t>(-1);
};
