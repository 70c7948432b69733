#include "src/ViewManager/Views/vtkDrawPolygon.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCoordinate.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cmath>

#include "Common/notificationmanager/NotificationManager.h"

namespace {

constexpr double vtkDrawPolygonCloseDistance = 16;  // display pixels
// Two clicks closer than this (display pixels) are one corner clicked twice.
constexpr double vtkDrawPolygonSameCornerDistance = 3;
constexpr int vtkDrawPolygonWarningSeconds = 6;

}  // namespace

vtkDrawPolygon::vtkDrawPolygon(vtkRenderer* renderer, QObject* parent) : QObject(parent), renderer_(renderer) {
  actor_ = vtkSmartPointer<vtkActor>::New();
  actor_->VisibilityOff();
  actor_->GetProperty()->SetLineWidth(2);
}

vtkDrawPolygon::~vtkDrawPolygon() = default;

vtkActor* vtkDrawPolygon::getActor() const {
  return actor_;
}

double vtkDrawPolygon::displayDistanceToFirst(double x, double y) const {
  if (vertices_.empty()) return 0;
  return displayDistance({x, y}, vertices_.front());
}

double vtkDrawPolygon::displayDistance(const Vertex& a, const Vertex& b) const {
  vtkNew<vtkCoordinate> coordinate;
  coordinate->SetCoordinateSystemToWorld();
  coordinate->SetValue(a.x, a.y, 0);
  const double* point = coordinate->GetComputedDoubleDisplayValue(renderer_);
  const double px = point[0], py = point[1];
  coordinate->SetValue(b.x, b.y, 0);
  const double* other = coordinate->GetComputedDoubleDisplayValue(renderer_);
  return std::hypot(px - other[0], py - other[1]);
}

bool vtkDrawPolygon::segmentsMeet(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  // The side of the line p-q on which r lies, by the sign of the cross product: exactly 0 when r
  // is p or q, so a shared end point is never taken for a crossing by rounding.
  const auto side = [](const Vertex& p, const Vertex& q, const Vertex& r) {
    const double cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return (cross > 0) - (cross < 0);
  };
  const int c1 = side(a, b, c), d1 = side(a, b, d), a2 = side(c, d, a), b2 = side(c, d, b);
  if (c1 == 0 && d1 == 0 && a2 == 0 && b2 == 0) {
    // On one line: they meet where their extents overlap.
    const auto overlap = [](double p0, double p1, double q0, double q1) {
      return std::max(std::min(p0, p1), std::min(q0, q1)) <= std::min(std::max(p0, p1), std::max(q0, q1));
    };
    return overlap(a.x, b.x, c.x, d.x) && overlap(a.y, b.y, c.y, d.y);
  }
  return c1 * d1 <= 0 && a2 * b2 <= 0;
}

bool vtkDrawPolygon::crosses(const Vertex& q) const {
  if (vertices_.empty()) return false;
  const Vertex& last = vertices_.back();
  const auto same = [](const Vertex& u, const Vertex& v) { return u.x == v.x && u.y == v.y; };
  for (std::size_t i = 1; i < vertices_.size(); ++i) {
    const Vertex& a = vertices_[i - 1];
    const Vertex& b = vertices_[i];
    // The sides that end where the new one starts or ends are its neighbours and meet it there:
    // the last side, and for the closing side the first. A corner clicked twice adds a side of
    // zero length, which is no side.
    if (same(a, b) || same(a, last) || same(a, q) || same(b, last) || same(b, q)) continue;
    if (segmentsMeet(a, b, last, q)) return true;
  }
  return false;
}

void vtkDrawPolygon::warn(const QString& text) {
  // At most one warning of this drawer is shown at a time.
  auto& notifications = NotificationManager::instance();
  notifications.removeMessage(warningId_);
  warningId_ = notifications.postWarning(text, vtkDrawPolygonWarningSeconds);
}

bool vtkDrawPolygon::tryClose(double distance) {
  if (vertices_.size() <= 2 || distance >= vtkDrawPolygonCloseDistance) return false;
  if (crosses(vertices_.front())) {
    warn(QStringLiteral("Can not close polygon because it would intersect with itself."));
    return false;
  }
  closed_ = true;
  updatePolyline();
  std::vector<Point> points;
  for (const auto& vertex : vertices_) {
    Point point(2);
    point(0) = vertex.x;
    point(1) = vertex.y;
    points.push_back(point);
  }
  Q_EMIT polygonClosed(points);
  return true;
}

bool vtkDrawPolygon::close() {
  if (closed_) return true;
  if (vertices_.size() <= 2) {
    warn(QStringLiteral("Can not close polygon because it has fewer than three corners."));
    return false;
  }
  return tryClose(0);
}

void vtkDrawPolygon::addDoubleClick(double x, double y) {
  if (closed_) return;
  if (lastClick_ && displayDistance(*lastClick_, {x, y}) < vtkDrawPolygonSameCornerDistance)
    close();
  else
    addPoint(x, y);
}

void vtkDrawPolygon::addPoint(double x, double y) {
  if (closed_) return;
  lastClick_ = Vertex{x, y};
  if (tryClose(displayDistanceToFirst(x, y))) return;
  if (crosses({x, y})) {
    warn(QStringLiteral("The polygon must not intersect with itself."));
    return;
  }
  vertices_.push_back({x, y});
  updatePolyline();
}

void vtkDrawPolygon::setCurrentPoint(double x, double y) {
  floatingPoint_ = {x, y};
  updatePolyline();
}

void vtkDrawPolygon::removeLastPoint() {
  if (!vertices_.empty()) vertices_.pop_back();
  // The click before BackSpace no longer makes a double-click with the next one.
  lastClick_.reset();
  updatePolyline();
}

void vtkDrawPolygon::updatePolyline() {
  actor_->VisibilityOff();
  if (vertices_.empty()) return;
  const double distance = displayDistanceToFirst(floatingPoint_.x, floatingPoint_.y);
  const std::size_t n = vertices_.size();
  const bool snapsShut = n > 2 && distance < vtkDrawPolygonCloseDistance;

  vtkNew<vtkPoints> points;
  for (const auto& vertex : vertices_) points->InsertNextPoint(vertex.x, vertex.y, 0.1);
  const Vertex& end = closed_ || snapsShut ? vertices_.front() : floatingPoint_;
  points->InsertNextPoint(end.x, end.y, 0.1);
  vtkNew<vtkCellArray> lines;
  lines->InsertNextCell(static_cast<vtkIdType>(n + 1));
  for (vtkIdType i = 0; i <= static_cast<vtkIdType>(n); ++i) lines->InsertCellPoint(i);

  unsigned char colour;
  if (snapsShut)
    colour = crosses(vertices_.front()) ? 0 : 2;
  else
    colour = crosses(floatingPoint_) ? 0 : 1;
  vtkNew<vtkUnsignedCharArray> scalars;
  scalars->InsertNextValue(colour);
  vtkNew<vtkPolyData> polyline;
  polyline->SetPoints(points);
  polyline->SetLines(lines);
  polyline->GetCellData()->SetScalars(scalars);

  vtkNew<vtkLookupTable> table;
  table->SetNumberOfTableValues(3);
  table->SetTableValue(0, 1, 0, 0, 1);
  table->SetTableValue(1, 0, 1, 0, 1);
  table->SetTableValue(2, 0, 0, 1, 1);
  table->SetTableRange(0, 2);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputData(polyline);
  mapper->SetLookupTable(table);
  mapper->SetScalarModeToUseCellData();
  mapper->SetColorModeToMapScalars();
  mapper->SetScalarRange(0, 2);
  actor_->SetMapper(mapper);
  actor_->VisibilityOn();
}
