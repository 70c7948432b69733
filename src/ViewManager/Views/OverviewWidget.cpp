#include "src/ViewManager/Views/OverviewWidget.h"

#include <QFrame>
#include <QVTKOpenGLNativeWidget.h>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkImageMapper3D.h>
#include <vtkImageSlice.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "src/ViewManager/ViewItems/PropGroup.h"
#include "src/VtkExtensions/RenderWidgetSetup.h"

namespace {

// The mapper of another render window holds that window's textures and buffers: each window
// gets a mapper of its own on the same input, so the data is shared but no GL object is.
template <typename Mapper>
vtkSmartPointer<Mapper> overviewWidgetOwnMapper(Mapper* original) {
  vtkSmartPointer<Mapper> mapper;
  mapper.TakeReference(Mapper::SafeDownCast(original->NewInstance()));
  mapper->ShallowCopy(original);
  if (original->GetNumberOfInputConnections(0) > 0)
    mapper->SetInputConnection(original->GetInputConnection(0, 0));
  else
    mapper->SetInputDataObject(original->GetInputDataObject(0, 0));
  return mapper;
}

// A prop drawn like the original (same data, transforms and property) with its own mapper.
template <typename Prop>
vtkSmartPointer<vtkProp> overviewWidgetOwnProp(Prop* original) {
  vtkSmartPointer<Prop> copy;
  copy.TakeReference(Prop::SafeDownCast(original->NewInstance()));
  copy->ShallowCopy(original);
  if (original->GetMapper() != nullptr) copy->SetMapper(overviewWidgetOwnMapper(original->GetMapper()));
  return copy;
}

// Images and geometry get their own copies; other props (texts, 2-D overlays) stay out.
vtkSmartPointer<vtkProp> overviewWidgetOwnProp(vtkProp* original) {
  if (auto* image = vtkImageSlice::SafeDownCast(original)) return overviewWidgetOwnProp(image);
  if (auto* actor = vtkActor::SafeDownCast(original)) return overviewWidgetOwnProp(actor);
  return nullptr;
}

}  // namespace

OverviewWidget::OverviewWidget(QWidget* parent) : QObject(parent) {
  frame_ = new QFrame(parent);
  frame_->setFixedSize(202, 202);

  const RenderWidgetSetup setup(frame_);
  renderWidget_ = setup.widget;
  renderer_ = setup.renderer;
  renderWidget_->setFixedSize(200, 200);
  vtkRenderWindow* renderWindow = renderWidget_->renderWindow();
  renderer_->SetBackground(1, 1, 1);
  renderer_->SetBackground2(1, 1, 1);
  // A map seen straight from above: the world point under the pointer is exact everywhere.
  renderer_->GetActiveCamera()->ParallelProjectionOn();

  interactor_ = renderWidget_->interactor();
  interactor_->SetRenderWindow(renderWindow);
  // The map never moves its own camera or answers keys; the left button and mouse moves come
  // to the slots below. The style's left-button handling would turn the map under a drag.
  for (const unsigned long event :
       {vtkCommand::KeyReleaseEvent, vtkCommand::KeyPressEvent, vtkCommand::CharEvent,
        vtkCommand::RightButtonPressEvent, vtkCommand::RightButtonReleaseEvent, vtkCommand::MiddleButtonPressEvent,
        vtkCommand::MiddleButtonReleaseEvent, vtkCommand::MouseWheelBackwardEvent,
        vtkCommand::MouseWheelForwardEvent, vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent}) {
    interactor_->RemoveObservers(event);
  }
  slotConnector_ = vtkSmartPointer<vtkEventQtSlotConnect>::New();
  slotConnector_->Connect(interactor_, vtkCommand::LeftButtonPressEvent, this, SLOT(onLeftButtonPress(vtkObject*)));
  slotConnector_->Connect(interactor_, vtkCommand::LeftButtonReleaseEvent, this,
                          SLOT(onLeftButtonReleased(vtkObject*)));
  slotConnector_->Connect(interactor_, vtkCommand::MouseMoveEvent, this, SLOT(onMouseMove(vtkObject*)));

  // The outline lies in the images' plane: drawn in a layer above them with the same camera,
  // it is never hidden by them.
  outlineRenderer_ = vtkSmartPointer<vtkRenderer>::New();
  outlineRenderer_->SetLayer(1);
  outlineRenderer_->InteractiveOff();
  outlineRenderer_->SetActiveCamera(renderer_->GetActiveCamera());
  renderWindow->SetNumberOfLayers(2);
  renderWindow->AddRenderer(outlineRenderer_);
  visibleArea_.setColor(1, 0, 0, 1);
  outlineRenderer_->AddActor(visibleArea_.getActor());
  setVisible(false);
}

// Deleted on its own, the map takes its widgets along.
OverviewWidget::~OverviewWidget() {
  delete frame_;
}

void OverviewWidget::clear() {
  renderer_->RemoveAllViewProps();
  visibleArea_.setVisible(false);
  repaint();
}

void OverviewWidget::addImage(const PropGroup& group) {
  for (const auto& prop : group.props) {
    if (auto own = overviewWidgetOwnProp(prop)) renderer_->AddActor(own);
  }
  renderer_->ResetCamera();
  repaint();
}

void OverviewWidget::setVisibleArea(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                                    double y3) {
  visibleArea_.setCorners(x0, y0, x1, y1, x2, y2, x3, y3);
  visibleArea_.setVisible(true);
  repaint();
}

void OverviewWidget::setVisible(bool visible) {
  renderWidget_->setVisible(visible);
  frame_->setVisible(visible);
}

bool OverviewWidget::isVisible() const {
  return frame_->isVisible();
}

void OverviewWidget::onLeftButtonPress(vtkObject* caller) {
  pressed_ = true;
  onMouseMove(caller);
}

void OverviewWidget::onLeftButtonReleased(vtkObject*) {
  pressed_ = false;
}

void OverviewWidget::onMouseMove(vtkObject*) {
  if (!pressed_) return;
  const int* position = interactor_->GetLastEventPosition();
  vtkNew<vtkCoordinate> coordinate;
  coordinate->SetCoordinateSystemToViewport();
  coordinate->SetValue(position[0], position[1], 0);
  const double* world = coordinate->GetComputedWorldValue(renderer_);
  Q_EMIT clickedWorldPosition(world[0], world[1]);
}

void OverviewWidget::repaint() {
  renderWidget_->renderWindow()->Render();
  renderWidget_->update();
}
