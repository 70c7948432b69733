#pragma once

#include <QObject>

#include <boost/numeric/ublas/vector.hpp>  // for the vertices in the signal
#include <vtkSmartPointer.h>

#include <cstddef>
#include <optional>
#include <vector>

class vtkActor;
class vtkRenderer;

/// Collects the vertices of a new polygon drawn in a view: a rubber band follows the mouse,
/// green while the next vertex is allowed, red while it would make the polygon meet itself,
/// blue while a click would close it.
class vtkDrawPolygon : public QObject {
  Q_OBJECT
public:
  using Point = boost::numeric::ublas::vector<double>;

  vtkDrawPolygon(vtkRenderer* renderer, QObject* parent);
  ~vtkDrawPolygon() override;

  /// A click at world (x, y): closes the polygon near the first vertex, otherwise adds a vertex
  /// unless its side would meet a side that is not its neighbour.
  void addPoint(double x, double y);
  /// The second click of a double-click, at world (x, y): on the place of the click before it
  /// (closer than 3 display pixels) it closes the polygon as `close` does; farther away it is a
  /// click of its own, as the toolkit takes clicks a few pixels apart for a double-click.
  void addDoubleClick(double x, double y);
  /// Return, or a double-click on the last corner: closes the polygon as if the cursor were on
  /// the first vertex, and says why when it cannot.
  bool close();
  /// The mouse cursor at world (x, y).
  void setCurrentPoint(double x, double y);
  void removeLastPoint();
  /// Closes the polygon when it has three vertices or more, `distance` (display pixels) is
  /// below 16 and the closing side meets no side but its two neighbours.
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
  /// The distance in display pixels of two world points.
  double displayDistance(const Vertex& a, const Vertex& b) const;
  /// True when the side from the last vertex to `q` crosses or touches a side of the polygon
  /// that shares no end point with it; sides of zero length are no sides.
  bool crosses(const Vertex& q) const;
  /// True when the closed segments a-b and c-d have a point in common.
  static bool segmentsMeet(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
  void warn(const QString& text);
  void updatePolyline();

  vtkSmartPointer<vtkActor> actor_;
  vtkSmartPointer<vtkRenderer> renderer_;
  std::vector<Vertex> vertices_;
  Vertex floatingPoint_{0, 0};
  std::optional<Vertex> lastClick_;  // where addPoint was called last
  bool closed_ = false;
  std::size_t warningId_ = static_cast<std::size_t>(-1);
};
