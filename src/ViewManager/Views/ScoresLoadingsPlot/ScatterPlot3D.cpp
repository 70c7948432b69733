/*
 * Shows three equally long lists of values as coloured points within a box of axes that the user
 * can turn, shift and zoom. The data pass through one VTK pipeline: points_ holds positions and
 * colours, glyphs_ makes a vertex of each point, and mapper_ and pointActor_ draw them. setData
 * replaces the positions and paints the points blue, so setColors has to follow it, with one
 * colour per point. Mouse and key events of the interaction style are routed to Qt slots, which
 * either call the style's handlers or move the camera themselves.
 */
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScatterPlot3D.h"

#include <QToolBar>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCubeAxesActor.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>
#include <vtkUnsignedCharArray.h>
#include <vtkVertexGlyphFilter.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr double scatterPlot3DZoom = 1.2;
// In display coordinates; pan turns it into a shift in world coordinates.
constexpr double scatterPlot3DPanStep = 4;

vtkSmartPointer<vtkUnsignedCharArray> scatterPlot3DColorArray(vtkIdType count) {
  auto colors = vtkSmartPointer<vtkUnsignedCharArray>::New();
  // Set before the number of tuples, which allocates tuples times components. The mapper takes
  // unsigned char scalars directly as colours, without a lookup table.
  colors->SetNumberOfComponents(3);
  colors->SetName("Colors");
  colors->SetNumberOfTuples(count);
  return colors;
}

}  // namespace

ScatterPlot3D::ScatterPlot3D(QWidget* parent)
    : AbstractVtkView(parent),
      pointActor_(vtkSmartPointer<vtkActor>::New()),
      axesActor_(vtkSmartPointer<vtkCubeAxesActor>::New()),
      points_(vtkSmartPointer<vtkPolyData>::New()),
      glyphs_(vtkSmartPointer<vtkVertexGlyphFilter>::New()),
      mapper_(vtkSmartPointer<vtkPolyDataMapper>::New()) {
  toolbar_->hide();
  setBackgroundColorGradient(QColor(255, 255, 255), QColor(255, 255, 255));
  renderer_->GetActiveCamera()->SetClippingRange(0, 1000);

  // An empty point set gives the pipeline an input before the first setData.
  points_->SetPoints(vtkSmartPointer<vtkPoints>::New());
  glyphs_->SetInputData(points_);
  mapper_->SetInputConnection(glyphs_->GetOutputPort());
  pointActor_->SetMapper(mapper_);
  pointActor_->GetProperty()->SetPointSize(5);

  // The axes actor needs the camera to work out which faces are furthest from the viewer.
  axesActor_->SetCamera(renderer_->GetActiveCamera());
  axesActor_->SetXLabelFormat("%2.2f");
  axesActor_->SetYLabelFormat("%2.2f");
  axesActor_->SetZLabelFormat("%2.2f");
  axesActor_->SetScreenSize(12);
  // A static triad keeps the axes on the same edges of the box while the camera turns.
  axesActor_->SetFlyModeToStaticTriad();
  for (int axis = 0; axis < 3; ++axis) {
    axesActor_->GetTitleTextProperty(axis)->SetColor(0, 0, 0);
    axesActor_->GetLabelTextProperty(axis)->SetColor(0, 0, 0);
  }
  for (vtkProperty* line : {axesActor_->GetXAxesLinesProperty(), axesActor_->GetYAxesLinesProperty(),
                            axesActor_->GetZAxesLinesProperty(), axesActor_->GetXAxesGridlinesProperty(),
                            axesActor_->GetYAxesGridlinesProperty(), axesActor_->GetZAxesGridlinesProperty()}) {
    line->SetColor(0, 0, 0);
  }
  // Grid lines on the faces away from the camera, so that they never hide the points.
  axesActor_->DrawXGridlinesOn();
  axesActor_->DrawYGridlinesOn();
  axesActor_->DrawZGridlinesOn();
  axesActor_->SetGridLineLocation(vtkCubeAxesActor::VTK_GRID_LINES_FURTHEST);
  renderer_->AddActor(axesActor_);
  renderer_->AddActor(pointActor_);

  resetCamera();

  // No built-in VTK key binding acts on the plot.
  interactor_->RemoveObservers(vtkCommand::KeyReleaseEvent);
  interactor_->RemoveObservers(vtkCommand::CharEvent);
  // An observer on the style takes the event instead of the style's own handling.
  eventConnections_ = vtkSmartPointer<vtkEventQtSlotConnect>::New();
  const struct {
    unsigned long event;
    const char* slot;
  } events[] = {{vtkCommand::LeftButtonPressEvent, SLOT(onLeftButtonPress(vtkObject*))},
                {vtkCommand::LeftButtonReleaseEvent, SLOT(onLeftButtonRelease(vtkObject*))},
                {vtkCommand::RightButtonPressEvent, SLOT(onRightButtonPress(vtkObject*))},
                {vtkCommand::RightButtonReleaseEvent, SLOT(onRightButtonRelease(vtkObject*))},
                {vtkCommand::KeyPressEvent, SLOT(onKeyPress(vtkObject*))},
                {vtkCommand::MouseMoveEvent, SLOT(onMouseMove(vtkObject*))}};
  // The style no longer acts on these events by itself, so a slot that wants its behaviour has to
  // call the style's handler, as onMouseMove does.
  for (const auto& e : events) eventConnections_->Connect(interactionStyle_, e.event, this, e.slot);
}

ScatterPlot3D::~ScatterPlot3D() {
  // Cut before the members are destroyed, so that no VTK event reaches a half-destroyed plot.
  eventConnections_->Disconnect();
}

void ScatterPlot3D::setData(const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<double>& z) {
  // Lists of unequal length leave the plot as it was. Empty lists are accepted: they remove the
  // points, while the axes keep their former bounds.
  if (x.size() != y.size() || x.size() != z.size()) return;
  if (!x.empty()) {
    double center[3];
    double half[3];
    const std::vector<double>* values[] = {&x, &y, &z};
    for (int axis = 0; axis < 3; ++axis) {
      const auto [low, high] = std::minmax_element(values[axis]->begin(), values[axis]->end());
      half[axis] = (*high - *low) * 0.5;
      center[axis] = *high - half[axis];
    }
    // No side of the box gets shorter than a quarter of the longest, so flat data still have a box
    // with depth. For x from 0 to 10, y from 0 to 2 and z all 0, the halves 5, 1, 0 become 5,
    // 1.25, 1.25, and y then runs from -0.25 to 2.25.
    const double least = 0.25 * std::max({half[0], half[1], half[2]});
    for (double& h : half) h = std::max(h, least);
    axesActor_->SetBounds(center[0] - half[0], center[0] + half[0], center[1] - half[1], center[1] + half[1],
                          center[2] - half[2], center[2] + half[2]);
  }
  renderer_->RemoveActor(pointActor_);
  renderer_->RemoveActor(axesActor_);
  const auto count = static_cast<vtkIdType>(x.size());
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetNumberOfPoints(count);
  auto colors = scatterPlot3DColorArray(count);
  for (vtkIdType i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    points->SetPoint(i, x[k], y[k], z[k]);
    const unsigned char blue[3] = {0, 0, 255};
    colors->SetTypedTuple(i, blue);
  }
  points_->SetPoints(points);
  // Colours are replaced together with the points, because the scalars must hold one tuple per
  // point.
  points_->GetPointData()->SetScalars(colors);
  glyphs_->Update();
  mapper_->SetInputConnection(glyphs_->GetOutputPort());
  pointActor_->SetMapper(mapper_);
  pointActor_->GetProperty()->SetPointSize(5);
  renderer_->AddActor(axesActor_);
  renderer_->AddActor(pointActor_);
  // Only after the actors are back in the renderer, since the camera is fitted to what it
  // contains.
  resetCamera();
}

void ScatterPlot3D::setColors(const std::vector<QColor>& colors) {
  const vtkIdType count = points_->GetNumberOfPoints();
  // A list of another length is ignored and the former colours stay. Of an accepted colour, the
  // alpha value is dropped.
  if (static_cast<vtkIdType>(colors.size()) != count) return;
  auto scalars = scatterPlot3DColorArray(count);
  for (vtkIdType i = 0; i < count; ++i) {
    const QColor& c = colors[static_cast<std::size_t>(i)];
    const unsigned char rgb[3] = {static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
                                  static_cast<unsigned char>(c.blue())};
    scalars->SetTypedTuple(i, rgb);
  }
  // Setting a new array marks the point data as modified, which makes the glyph filter run again;
  // the points themselves stay.
  points_->GetPointData()->SetScalars(scalars);
  glyphs_->Update();
  mapper_->Update();
  requestRender();
}

void ScatterPlot3D::setAxisTitle(const QString& title, int axis) {
  const std::string text = title.toStdString();
  if (axis == 0) axesActor_->SetXTitle(text.c_str());
  if (axis == 1) axesActor_->SetYTitle(text.c_str());
  if (axis == 2) axesActor_->SetZTitle(text.c_str());
  requestRender();
}

QString ScatterPlot3D::getAxisTitle(int axis) const {
  // Any axis other than 0 and 1 reads the z title. A null title becomes an empty string.
  const char* title = axis == 0 ? axesActor_->GetXTitle() : axis == 1 ? axesActor_->GetYTitle() : axesActor_->GetZTitle();
  return QString::fromUtf8(title ? title : "");
}

vtkIdType ScatterPlot3D::getPointCount() const {
  return points_->GetNumberOfPoints();
}

std::vector<QColor> ScatterPlot3D::getPointColors() const {
  std::vector<QColor> colors;
  // Read back from the drawn scalars, so each colour returns opaque, whatever alpha setColors was
  // given. Before the first setData there are no scalars and the list is empty.
  auto* scalars = vtkUnsignedCharArray::SafeDownCast(points_->GetPointData()->GetScalars());
  if (!scalars) return colors;
  for (vtkIdType i = 0; i < scalars->GetNumberOfTuples(); ++i) {
    unsigned char rgb[3];
    scalars->GetTypedTuple(i, rgb);
    colors.emplace_back(rgb[0], rgb[1], rgb[2]);
  }
  return colors;
}

std::array<double, 6> ScatterPlot3D::getAxesBounds() const {
  std::array<double, 6> bounds{};
  // The order is that of SetBounds: low and high x, then y, then z.
  std::memcpy(bounds.data(), axesActor_->GetBounds(), sizeof(double) * 6);
  return bounds;
}

void ScatterPlot3D::resetCamera() {
  vtkCamera* camera = renderer_->GetActiveCamera();
  // Position and focal point only fix the direction of view, halfway between the x and z axes;
  // ResetCamera keeps that direction and chooses the distance that fits the contents.
  camera->SetPosition(100, 0, 100);
  camera->SetFocalPoint(0, 0, 0);
  camera->SetViewUp(0, 1, 0);
  renderer_->ResetCamera();
  requestRender();
}

void ScatterPlot3D::resetZoom() {
  resetCamera();
}

void ScatterPlot3D::onMouseMove(vtkObject*) {
  interactionStyle_->OnMouseMove();
}

// The connection alone keeps the style from acting, so with empty slots the left button does
// nothing.
void ScatterPlot3D::onLeftButtonPress(vtkObject*) {}

void ScatterPlot3D::onLeftButtonRelease(vtkObject*) {}

void ScatterPlot3D::onRightButtonPress(vtkObject*) {
  // The right button starts what the style does for its left one, and onMouseMove then carries the
  // drag on.
  interactionStyle_->OnLeftButtonDown();
}

void ScatterPlot3D::onRightButtonRelease(vtkObject*) {
  // Must match the press: without the left-button release the style would go on moving the camera
  // with the mouse.
  interactionStyle_->OnLeftButtonUp();
}

// Moves the camera and its focal point by the same world vector, so the direction of view and the
// distance stay. The vector is the difference between the world points under display positions (0,
// 0) and (dx, dy), both at depth 0.
void ScatterPlot3D::pan(double dx, double dy) {
  const auto worldAt = [this](double x, double y, double world[3]) {
    renderer_->SetDisplayPoint(x, y, 0);
    renderer_->DisplayToWorld();
    double point[4];
    renderer_->GetWorldPoint(point);
    // Dividing by w turns the four-component point into plain coordinates; a w of 0 is replaced by
    // 1 to avoid a division by zero.
    const double w = point[3] != 0 ? point[3] : 1.0;
    for (int k = 0; k < 3; ++k) world[k] = point[k] / w;
  };
  double origin[3];
  double moved[3];
  worldAt(0, 0, origin);
  worldAt(dx, dy, moved);
  vtkCamera* camera = renderer_->GetActiveCamera();
  double focal[3];
  double position[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  for (int k = 0; k < 3; ++k) {
    focal[k] += moved[k] - origin[k];
    position[k] += moved[k] - origin[k];
  }
  camera->SetFocalPoint(focal);
  camera->SetPosition(position);
}

void ScatterPlot3D::onKeyPress(vtkObject*) {
  const char* symbol = interactor_->GetKeySym();
  // The key symbol can be null, which std::string must not be built from.
  const std::string key = symbol ? symbol : "";
  const bool control = interactor_->GetControlKey() != 0;
  vtkCamera* camera = renderer_->GetActiveCamera();
  const double t = turnRate_;
  bool turned = false;
  if (key == "plus" || key == "minus") {
    // Dolly divides the distance to the focal point: plus takes 120 to 100, and minus takes it
    // back to 120.
    camera->Dolly(key == "plus" ? scatterPlot3DZoom : 1.0 / scatterPlot3DZoom);
    renderer_->ResetCameraClippingRange();
  } else if (key == "Up") {
    // With Ctrl an arrow key turns the camera around the focal point by turnRate_ degrees; without
    // it the key shifts the view.
    control ? camera->Elevation(-t) : pan(0, scatterPlot3DPanStep);
    turned = control;
  } else if (key == "Down") {
    control ? camera->Elevation(t) : pan(0, -scatterPlot3DPanStep);
    turned = control;
  } else if (key == "Left") {
    control ? camera->Azimuth(t) : pan(-scatterPlot3DPanStep, 0);
    turned = control;
  } else if (key == "Right") {
    control ? camera->Azimuth(-t) : pan(scatterPlot3DPanStep, 0);
    turned = control;
  }
  if (turned) {
    renderer_->ResetCameraClippingRange();
    // Elevation leaves the view-up vector as it is, so repeated steps would bring it in line with
    // the direction of view, where the camera's orientation is undefined; this makes it
    // perpendicular again.
    camera->OrthogonalizeViewUp();
  }
  requestRender();
}

vtkRenderer* ScatterPlot3D::getRenderer() const {
  return renderer_;
}
