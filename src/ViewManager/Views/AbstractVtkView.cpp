#include "src/ViewManager/Views/AbstractVtkView.h"

#include <QAction>
#include <QEvent>
#include <QStringList>
#include <QToolBar>
#include <QVBoxLayout>

#include <QVTKInteractor.h>
#include <QVTKOpenGLNativeWidget.h>
#include <vtkCamera.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkImageData.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include <charconv>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Common/VtkImageFiles.h"
#include "src/ViewManager/Views/AnimationRecorder.h"
#include "src/VtkExtensions/RenderWidgetSetup.h"
#include "src/ViewManager/Views/VtkToBoostLog.h"
#include "src/VtkExtensions/renderOffScreen.h"
#include "tavri/ms/MetaInformation.h"
#include "ui_AbstractVtkView.h"

namespace {

constexpr int abstractVtkViewCameraValueCount = 11;

// 17 significant digits read back to the same double, whatever the process locale.
std::string abstractVtkViewExactText(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::setprecision(17) << value;
  return out.str();
}

double abstractVtkViewParseDouble(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end) throw std::invalid_argument("Not a number: \"" + text + "\"");
  return value;
}

}  // namespace

AbstractVtkView::AbstractVtkView(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::AbstractVtkView>()) {
  ui_->setupUi(this);
  verticalLayout_ = ui_->verticalLayout;
  toolbar_ = ui_->toolbar;
  recordAction_ = ui_->recordAction;
  autoRotateAction_ = ui_->autoRotateAction;
  connect(recordAction_, &QAction::triggered, this, &AbstractVtkView::onRecordAnimation);
  connect(autoRotateAction_, &QAction::toggled, this, &AbstractVtkView::onAutoRotate);

  // Each view installs a fresh one; VTK releases the one before.
  vtkNew<VtkToBoostLog> log;
  vtkOutputWindow::SetInstance(log);

  // The render widget goes below the form's tool bar.
  const RenderWidgetSetup setup(this);
  renderWidget_ = setup.widget;
  renderer_ = setup.renderer;
  renderWidget_->installEventFilter(this);
  verticalLayout_->insertWidget(verticalLayout_->indexOf(toolbar_) + 1, renderWidget_);

  vtkRenderWindow* renderWindow = renderWidget_->renderWindow();
  interactor_ = renderWidget_->interactor();
  interactor_->SetRenderWindow(renderWindow);
  interactionStyle_ = vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New();
  interactor_->SetInteractorStyle(interactionStyle_);
  // Only the renderer moves its lights with the camera.
  interactor_->LightFollowCameraOff();

  frameRateText_ = vtkSmartPointer<vtkTextActor>::New();
  frameRateText_->SetDisplayPosition(4, 4);
  frameRateText_->GetTextProperty()->SetColor(1, 0, 0);
  frameRateText_->SetInput("Init FPS");
  frameRateText_->SetVisibility(false);
  eventConnections_ = vtkSmartPointer<vtkEventQtSlotConnect>::New();
  setBackgroundColorGradient(QColor(255, 255, 255), QColor(255, 255, 255));
  renderer_->AddActor(frameRateText_);
  animationTimer_.setInterval(40);
  connect(&animationTimer_, &QTimer::timeout, this, &AbstractVtkView::onAnimationTimerTick);
}

AbstractVtkView::~AbstractVtkView() {
  renderWidget_->removeEventFilter(this);
  if (repaintWatched_) repaintWatched_->removeEventFilter(this);
}

void AbstractVtkView::setTurnRate(int tr) {
  turnRate_ = tr;
}

void AbstractVtkView::setBackgroundColorGradient(QColor upperColor, QColor lowerColor) {
  renderer_->SetBackground(upperColor.red() / 255.0, upperColor.green() / 255.0, upperColor.blue() / 255.0);
  renderer_->SetBackground2(lowerColor.red() / 255.0, lowerColor.green() / 255.0, lowerColor.blue() / 255.0);
  // Two equal colours are a plain background: the clear alone gives the gradient's pixels, without
  // the full-view pass VTK draws the gradient with. The gradient is opaque, so is the clear.
  renderer_->SetGradientBackground(upperColor.rgb() != lowerColor.rgb());
  renderer_->SetBackgroundAlpha(1.0);
  repaintRenderWidget();
}

void AbstractVtkView::setBackgroundColors(const QColor& upper, const QColor& lower) {
  setBackgroundColorGradient(upper, lower);
}

void AbstractVtkView::repaintRenderWidget() {
  renderWidget_->renderWindow()->Render();
  renderWidget_->update();
}

void AbstractVtkView::onUpdateView() {
  if (!bulkChange_) repaintRenderWidget();
}

void AbstractVtkView::requestRender() {
  renderRequested_ = true;
  // The window's repaint composes every widget, this one's last frame included: a frame
  // rendered before it shows in that compose, one rendered after it needs a compose of its own.
  // The window is looked up now, as the view may have been docked, undocked or moved since.
  QWidget* top = window();
  if (top != repaintWatched_) {
    if (repaintWatched_) repaintWatched_->removeEventFilter(this);
    repaintWatched_ = top;
    top->installEventFilter(this);
  }
  // A window that does not repaint (hidden, or nothing else changed) still gets the frame.
  if (renderQueued_) return;
  renderQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        renderQueued_ = false;
        renderPendingFrame();
      },
      Qt::QueuedConnection);
}

void AbstractVtkView::renderPendingFrame() {
  if (!renderRequested_) return;
  renderRequested_ = false;
  onUpdateView();
}

void AbstractVtkView::onRenderBegin(vtkObject*) {
  onRenderBeginImpl();
}

void AbstractVtkView::onRenderEnd(vtkObject*) {
  onRenderEndImpl();
  const double seconds = renderer_->GetLastRenderTimeInSeconds();
  const QString text = QStringLiteral("FPS: ") + QString::number(1.0 / seconds, 'g', 6);
  frameRateText_->SetInput(text.toUtf8().constData());
  renderedOnce_ = true;
  if (depthPeelingReset_) {
    renderer_->UseDepthPeelingOff();
    depthPeelingReset_ = false;
  }
}

void AbstractVtkView::onAutoRotate(bool b) {
  if (b)
    animationTimer_.start();
  else
    animationTimer_.stop();
}

void AbstractVtkView::onAnimationTimerTick() {
  const int* position = interactor_->GetEventPosition();
  const int* size = renderWidget_->renderWindow()->GetSize();
  const int width = size[0];
  const int height = size[1];
  if (width <= 0 || height <= 0) return;
  // The farther the pointer from the centre, the faster the turn: 5 degrees at the edge.
  const double a = double(width / 2 - position[0]) / width * 10;
  const double b = double(height / 2 - position[1]) / height * 10;
  vtkCamera* camera = renderer_->GetActiveCamera();
  if (rotationEnabled_) {
    camera->Azimuth(a);
    camera->Elevation(b);
  } else {
    camera->Roll(a);
  }
  camera->OrthogonalizeViewUp();
  renderer_->ResetCameraClippingRange();
  repaintRenderWidget();
}

void AbstractVtkView::onRecordAnimation() {
  const bool frameRateVisible = frameRateText_->GetVisibility();
  frameRateText_->SetVisibility(false);
  prepareCapture(true);
  if (animationTimer_.isActive()) {
    autoRotateAction_->setChecked(false);
    animationTimer_.stop();
  }
  renderer_->UseDepthPeelingOn();
  { AnimationRecorder recorder(interactor_, renderer_); }
  requestDepthPeelingReset();
  prepareCapture(false);
  frameRateText_->SetVisibility(frameRateVisible);
  repaintRenderWidget();
}

vtkSmartPointer<vtkImageData> AbstractVtkView::renderToImage(int width, int height) {
  auto image = renderOffScreen(renderer_, renderWidget_->renderWindow(), width, height, [this] { prepareCapture(true); });
  prepareCapture(false);
  repaintRenderWidget();
  return image;
}

void AbstractVtkView::saveCamera(tavri::ms::MetaInformation& info) {
  vtkCamera* camera = renderer_->GetActiveCamera();
  double values[abstractVtkViewCameraValueCount];
  camera->GetPosition(values);
  camera->GetFocalPoint(values + 3);
  camera->GetViewUp(values + 6);
  camera->GetClippingRange(values + 9);
  QStringList parts;
  for (double value : values) parts << QString::number(value, 'g', 6);
  info.setValue("CameraSettings", parts.join(';').toStdString());
  if (camera->GetParallelProjection()) info.setValue("ParallelScaleValue", abstractVtkViewExactText(camera->GetParallelScale()));
}

void AbstractVtkView::saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  saveCamera(info);
  const auto image = renderToImage(renderWidget_->width(), renderWidget_->height());
  saveVtkImageToObject(image, bookmark, QStringLiteral("png"));
}

void AbstractVtkView::restoreViewState(const tavri::ms::MetaInformation& info) {
  vtkCamera* camera = renderer_->GetActiveCamera();
  const QStringList parts = QString::fromStdString(info.getValue("CameraSettings")).split(';');
  // A bookmark from a session without this view holds no camera for it.
  if (parts.size() == abstractVtkViewCameraValueCount) {
    double values[abstractVtkViewCameraValueCount];
    for (int i = 0; i < abstractVtkViewCameraValueCount; ++i) values[i] = parts[i].toDouble();
    camera->SetPosition(values);
    camera->SetFocalPoint(values + 3);
    camera->SetViewUp(values + 6);
    camera->SetClippingRange(values + 9);
  }
  if (info.hasValue("ParallelScaleValue")) camera->SetParallelScale(abstractVtkViewParseDouble(info.getValue("ParallelScaleValue")));
  repaintRenderWidget();
}

bool AbstractVtkView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == renderWidget_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    repaintRenderWidget();
  // Before the window's backing store syncs: the render marks the render widget dirty, and
  // that sync paints it with everything else.
  if (event->type() == QEvent::UpdateRequest && watched == repaintWatched_) renderPendingFrame();
  return false;
}

void AbstractVtkView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  repaintRenderWidget();
}
