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

#include <cmath>

#include "Common/notificationmanager/NotificationManager.h"

namespace {

constexpr double vtkDrawPolygonCloseDistance = 16;  // display pixels
constexpr int vtkDrawPolygonWarningSeconds = 6;

bool vtkDrawPolygonStrictlyBetween(double value, double a, double b) {
  return (a < value && value < b) || (b < value && value < a);
}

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
  vtkNew<vtkCoordinate> coordinate;
  coordinate->SetCoordinateSystemToWorld();
  coordinate->SetValue(x, y, 0);
  const double* point = coordinate->GetComputedDoubleDisplayValue(renderer_);
  const double px = point[0], py = point[1];
  coordinate->SetValue(vertices_.front().x, vertices_.front().y, 0);
  const double* first = coordinate->GetComputedDoubleDisplayValue(renderer_);
  return std::hypot(px - first[0], py - first[1]);
}

bool vtkDrawPolygon::crosses(const Vertex& q) const {
  const std::size_t n = vertices_.size();
  if (n < 3) return false;
  const Vertex& last = vertices_.back();
  const double dxS = q.x - last.x;
  // The segment ending in the last vertex touches the new one and is not tested.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Vertex& a = vertices_[i - 1];
    const Vertex& b = vertices_[i];
    const double dxE = b.x - a.x;
    if (dxE != 0 && dxS != 0) {
      const double mE = (b.y - a.y) / dxE;
      const double mS = (q.y - last.y) / dxS;
      if (mE == mS) continue;  // parallel, also when overlapping
      const double c = ((q.y - mS * q.x) - (b.y - mE * b.x)) / (mE - mS);
      if (vtkDrawPolygonStrictlyBetween(c, a.x, b.x) && vtkDrawPolygonStrictlyBetween(c, last.x, q.x)) return true;
    } else if (dxE != 0 || dxS != 0) {
      // One vertical segment: its x range is a single value, so it is tested along y, at
      // the height where the other segment's line passes its x.
      const bool newVertical = dxS == 0;
      const Vertex& v0 = newVertical ? last : a;
      const Vertex& v1 = newVertical ? q : b;
      const Vertex& o0 = newVertical ? a : last;
      const Vertex& o1 = newVertical ? b : q;
      const double c = v0.x;
      const double y = o0.y + (o1.y - o0.y) / (o1.x - o0.x) * (c - o0.x);
      if (vtkDrawPolygonStrictlyBetween(c, o0.x, o1.x) && vtkDrawPolygonStrictlyBetween(y, v0.y, v1.y)) return true;
    }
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

void vtkDrawPolygon::addPoint(double x, double y) {
  if (closed_) return;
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
