/*
 * Gives the spatial views their shared toolbar, camera control, colour bar handling and picture
 * export. VTK events on the interaction style reach Qt slots through eventConnections_; the key
 * and wheel slots change the active camera and then repaint. Denoising and region switches arrive
 * from other views through slots that update the controls while signals are blocked, so views can
 * be connected both ways. The colour bar is optional, and the methods that use it test for null.
 * takeProps and releaseLeft form a pair for rebuilding a scene without giving up graphics
 * resources that are still needed.
 */
#include "src/ViewManager/Views/AbstractSpatialView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QSignalBlocker>
#include <QToolBar>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkImageData.h>
#include <vtkInteractorObserver.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkNew.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>

#include <algorithm>

#include "Common/IconTheme.h"
#include "Common/VtkImageFiles.h"
#include "Common/saveVtkScreenshot.h"
#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/MetaInformation.h"

namespace {

constexpr int abstractSpatialViewMaxScreenshotWidth = 1920;
constexpr int abstractSpatialViewMaxScreenshotHeight = 1080;
// Distance of one arrow key step in screen pixels. It is converted to world units at the time of
// the key press, so the step follows the current zoom.
constexpr double abstractSpatialViewPanPixels = 4;

// Moves focal point and position together.
void abstractSpatialViewTranslateCamera(vtkCamera* camera, const std::array<double, 3>& delta) {
  // Shifting both points by the same amount keeps the viewing direction and the distance, so the
  // picture slides without turning or zooming.
  double focal[3], position[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  for (int i = 0; i < 3; ++i) {
    focal[i] += delta[i];
    position[i] += delta[i];
  }
  camera->SetFocalPoint(focal);
  camera->SetPosition(position);
}

bool abstractSpatialViewCtrlHeld() {
  // Asks Qt rather than the VTK interactor; on macOS Qt reports the Command key as
  // ControlModifier.
  return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

}  // namespace

AbstractSpatialView::AbstractSpatialView(QWidget* parent) : AbstractVtkView(parent), viewerModel_(this) {
  resetZoomAction_ = new QAction(IconTheme::icon(QStringLiteral(":/Toolbars/ZoomReset")), tr("Reset zoom"), this);
  resetRotationAction_ = new QAction(IconTheme::icon(QStringLiteral(":/Toolbars/ResetRotation")), tr("Reset rotation"), this);
  screenshotAction_ = new QAction(IconTheme::icon(QStringLiteral(":/Toolbars/Screenshot")), tr("Save screenshot"), this);
  clipboardAction_ = new QAction(IconTheme::icon(QStringLiteral(":/Toolbars/Copy")), tr("Copy to clipboard"), this);
  hotspotRemovalAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/HotSpotRemovalApply")),
                                      tr("Perform hotspot removal for all m/z images"), this);
  hotspotResetAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/HotSpotRemovalReset")),
                                    tr("Reset all m/z image intervals (reset hotspot removal)"), this);
  colorbarAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/Colorbar")), tr("Toggle colorbar"), this);
  connect(resetZoomAction_, &QAction::triggered, this, &AbstractSpatialView::on_actionReset_Zoom_triggered);
  connect(resetRotationAction_, &QAction::triggered, this, &AbstractSpatialView::on_actionReset_Rotation_triggered);
  connect(screenshotAction_, &QAction::triggered, this, &AbstractSpatialView::on_actionSave_Screenshot_triggered);
  connect(clipboardAction_, &QAction::triggered, this, &AbstractSpatialView::on_actionCopy_to_Clipboard_triggered);
  connect(hotspotRemovalAction_, &QAction::triggered, this, &AbstractSpatialView::hotspotRemovalTriggered);
  connect(hotspotResetAction_, &QAction::triggered, this, &AbstractSpatialView::hotspotRemovalClear);
  colorbarAction_->setCheckable(true);
  connect(colorbarAction_, &QAction::toggled, this, &AbstractSpatialView::on_actionToggle_Colorbar_toggled);
  // Ticked after the connection, so the toggle slot runs here; it returns at once while no colour
  // bar is set.
  colorbarAction_->setChecked(true);

  denoisingComboBox_ = new QComboBox(toolbar_);
  denoisingComboBox_->setToolTip(QStringLiteral("Set Denoising Level"));
  denoisingComboBox_->addItems(DenoiseableViewItem::getDenoisingNames());
  // Connected after the names are added: filling an empty combo box selects its first entry, which
  // would otherwise emit denoisingStateChanged during construction.
  connect(denoisingComboBox_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int index) { onDenoisingComboBoxItemChanged(denoisingComboBox_->itemText(index)); });

  // fillToolbar places separators by position in actions(), so a change to this order moves them.
  addActions({resetZoomAction_, resetRotationAction_, screenshotAction_, clipboardAction_, hotspotRemovalAction_,
              hotspotResetAction_, colorbarAction_});
  toolbar_->addActions(actions());

  // VTK's own character shortcuts ("w" wireframe, "r" reset, ...) would fight the views' keys.
  interactor_->RemoveObservers(vtkCommand::KeyReleaseEvent);
  interactor_->RemoveObservers(vtkCommand::CharEvent);

  // With an observer of its own for an event, the camera style no longer rotates or zooms on it:
  // each view decides. The middle button keeps the style's panning.
  eventConnections_ = vtkSmartPointer<vtkEventQtSlotConnect>::New();
  // The slots are held as SLOT strings, which are looked up at run time: a renamed handler still
  // compiles, but its connection fails.
  struct StyleEvent {
    unsigned long event;
    const char* slot;
  };
  const StyleEvent styleEvents[] = {
      {vtkCommand::LeftButtonPressEvent, SLOT(onLeftButtonPress(vtkObject*))},
      {vtkCommand::LeftButtonReleaseEvent, SLOT(onLeftButtonRelease(vtkObject*))},
      {vtkCommand::RightButtonPressEvent, SLOT(onRightButtonPress(vtkObject*))},
      {vtkCommand::RightButtonReleaseEvent, SLOT(onRightButtonRelease(vtkObject*))},
      {vtkCommand::KeyPressEvent, SLOT(onKeypress(vtkObject*))},
      {vtkCommand::MouseMoveEvent, SLOT(onMouseMove(vtkObject*))},
      {vtkCommand::MouseWheelForwardEvent, SLOT(onMouseWheelForward(vtkObject*))},
      {vtkCommand::MouseWheelBackwardEvent, SLOT(onMouseWheelBackward(vtkObject*))}};
  for (const auto& e : styleEvents) eventConnections_->Connect(interactionStyle_, e.event, this, e.slot);
  // These two observe the renderer, not the style, so they fire around each rendering whatever
  // caused it.
  eventConnections_->Connect(renderer_, vtkCommand::StartEvent, this, SLOT(onRenderBegin(vtkObject*)));
  eventConnections_->Connect(renderer_, vtkCommand::EndEvent, this, SLOT(onRenderEnd(vtkObject*)));

  connect(&viewerModel_, &ViewerModel::backgroundColorChanged, this, &AbstractSpatialView::setBackgroundColorGradient);
  // The connection reports later changes only, so the colours the model already holds are applied
  // by hand.
  setBackgroundColorGradient(viewerModel_.getUpperBackgroundColor(), viewerModel_.getLowerBackgroundColor());
}

AbstractSpatialView::~AbstractSpatialView() {
  // The slots must not run while the derived parts are already gone.
  eventConnections_->Disconnect();
}

// Null leaves the view without a bar. A bar gets its renderer and interactor before it is enabled,
// because it is shown and operated through them. It is enabled at once, which agrees with the
// toggle ticked in the constructor.
void AbstractSpatialView::setColorbar(vtkSlidableColorbar* colorbar) {
  if (colorbar) {
    colorbar->setRenderer(renderer_);
    colorbar->setInteractor(interactor_);
    colorbar->enable();
    connect(colorbar, &vtkSlidableColorbar::updateView, this, &AbstractSpatialView::requestRender);
  }
  colorbar_ = colorbar;
}

void AbstractSpatialView::resetZoom() {
  // Fits the visible props into the view by moving the camera along its present direction, so the
  // orientation survives.
  renderer_->ResetCamera();
  requestRender();
}

void AbstractSpatialView::resetRotation() {
  // Undoes a roll only: position and focal point stay, so a view turned by Elevation or Azimuth
  // keeps its direction.
  renderer_->GetActiveCamera()->SetViewUp(0, 1, 0);
  requestRender();
}

void AbstractSpatialView::resetCamera() {
  resetZoom();
  resetRotation();
}

void AbstractSpatialView::prepareCapture(bool capturing) {
  // The auto button is an on-screen control and would otherwise appear in the captured picture;
  // false brings it back.
  if (colorbar_) colorbar_->setAutoButtonVisible(!capturing);
}

void AbstractSpatialView::onDenoisingComboBoxItemChanged(QString state) {
  Q_EMIT denoisingStateChanged(state);
}

void AbstractSpatialView::onDenoisingStateChanged(QString state) {
  // Without the blocker the new index would emit denoisingStateChanged again and bounce between
  // the connected views.
  const QSignalBlocker blocker(denoisingComboBox_);
  // findText gives -1 for a name not in the list, which leaves the combo box with no selection.
  denoisingComboBox_->setCurrentIndex(denoisingComboBox_->findText(state));
}

void AbstractSpatialView::onRegionInnerChanged(bool b) {
  // Blocks the view's signals, not the action's: the action's toggled signal still reaches its
  // handlers and changes the picture, while the view does not report the change back to its peers.
  // A view without the action ignores the call.
  const QSignalBlocker blocker(this);
  if (regionFillingAction_) regionFillingAction_->setChecked(b);
}

void AbstractSpatialView::onRegionBorderChanged(bool b) {
  const QSignalBlocker blocker(this);
  if (regionBorderAction_) regionBorderAction_->setChecked(b);
}

// Refills the toolbar from actions(), so actions added to the widget beforehand are included.
// Positions count from 0: {2, 4} puts separators before the third and the fifth action. The
// denoising box comes last.
void AbstractSpatialView::fillToolbar(std::initializer_list<int> separatorsBefore) {
  toolbar_->clear();
  const QList<QAction*> all = actions();
  for (int i = 0; i < all.size(); ++i) {
    if (std::find(separatorsBefore.begin(), separatorsBefore.end(), i) != separatorsBefore.end())
      toolbar_->addSeparator();
    toolbar_->addAction(all[i]);
  }
  toolbar_->addSeparator();
  toolbar_->addWidget(denoisingComboBox_);
}

void AbstractSpatialView::on_actionReset_Zoom_triggered() {
  resetZoom();
}

void AbstractSpatialView::on_actionReset_Rotation_triggered() {
  resetRotation();
}

void AbstractSpatialView::on_actionToggle_Colorbar_toggled(bool on) {
  if (!colorbar_) return;
  if (on)
    colorbar_->enable();
  else
    colorbar_->disable();
  repaintRenderWidget();
}

std::array<double, 3> AbstractSpatialView::displayToWorld(double x, double y) const {
  double world[4];
  // Depth 0 in display coordinates is the near clipping plane. The call already divides by the
  // fourth component, so the first three are usable as they are.
  vtkInteractorObserver::ComputeDisplayToWorld(renderer_, x, y, 0, world);
  return {world[0], world[1], world[2]};
}

void AbstractSpatialView::panByDisplayOffset(double dx, double dy) {
  // The difference of two converted points turns a pixel offset into a world vector, whatever the
  // camera's orientation. The camera moves by that vector, so the picture moves the opposite way:
  // an offset of (0, 4) lifts the camera and lowers the image.
  const auto origin = displayToWorld(0, 0);
  const auto moved = displayToWorld(dx, dy);
  abstractSpatialViewTranslateCamera(renderer_->GetActiveCamera(),
                                     {moved[0] - origin[0], moved[1] - origin[1], moved[2] - origin[2]});
}

void AbstractSpatialView::onKeypress(vtkObject*) {
  const char* symbol = interactor_->GetKeySym();
  // A missing key symbol becomes an empty string, which matches no key below.
  const QString key = symbol ? QString::fromLatin1(symbol) : QString();
  const bool ctrl = abstractSpatialViewCtrlHeld();
  vtkCamera* camera = renderer_->GetActiveCamera();

  // Tested before keyboardNavigationEnabled_, so zooming and the frame rate text work with
  // navigation switched off too. Minus uses the inverse of the factor for plus, so one press
  // undoes the other.
  if (key == "plus" || key == "minus") {
    const double factor = viewerModel_.zoomFactor;
    camera->Dolly(key == "plus" ? factor : 1 / factor);
    // The camera's distance has changed; with the old clipping range parts of the scene could be
    // cut off.
    renderer_->ResetCameraClippingRange();
  } else if (key == "f" && ctrl) {
    frameRateText_->SetVisibility(!frameRateText_->GetVisibility());
    // Adding the text at each toggle puts it back into a renderer that takeProps has emptied.
    renderer_->AddActor2D(frameRateText_);
  } else if (keyboardNavigationEnabled_) {
    navigate(key, ctrl);
  }
  repaintRenderWidget();
}

void AbstractSpatialView::navigate(const QString& key, bool ctrl) {
  vtkCamera* camera = renderer_->GetActiveCamera();
  const double t = turnRate_;
  // Plain arrow keys pan. With Ctrl they roll the picture in a view that cannot rotate, and orbit
  // the focal point in one that can.
  if (!ctrl) {
    const double step = abstractSpatialViewPanPixels;
    if (key == "Up") panByDisplayOffset(0, step);
    if (key == "Down") panByDisplayOffset(0, -step);
    if (key == "Left") panByDisplayOffset(-step, 0);
    if (key == "Right") panByDisplayOffset(step, 0);
    return;
  }
  if (!rotationEnabled_) {
    if (key == "Left") camera->Roll(t);
    if (key == "Right") camera->Roll(-t);
    return;
  }
  if (key == "comma") camera->Roll(t);
  if (key == "period") camera->Roll(-t);
  const double elevation = key == "Up" ? -t : key == "Down" ? t : 0;
  const double azimuth = key == "Left" ? t : key == "Right" ? -t : 0;
  // Reached by comma and period as well. A roll turns the camera about its own viewing axis, so it
  // needs no new clipping range.
  if (elevation == 0 && azimuth == 0) return;
  camera->Elevation(elevation);
  camera->Azimuth(azimuth);
  renderer_->ResetCameraClippingRange();
  // Elevation leaves the view-up vector as it was. Without this step repeated presses would bring
  // it parallel to the viewing direction, where the camera has no defined orientation.
  camera->OrthogonalizeViewUp();
}

void AbstractSpatialView::onMouseMove(vtkObject*) {
  // Until the view has been rendered once, the stored positions stay untouched. zoomAtCursor
  // relies on this slot to refresh cursorWorldPosition_.
  if (renderedOnce_) {
    const int* position = interactor_->GetEventPosition();
    vtkNew<vtkCoordinate> coordinate;
    coordinate->SetCoordinateSystemToViewport();
    coordinate->SetValue(position[0], position[1]);
    const double* world = coordinate->GetComputedWorldValue(renderer_);
    // Depth is set to 0, so the position is meaningful in the x-y plane only.
    cursorWorldPosition_ = {world[0], world[1], 0};
    cursorDisplayPosition_ = {double(position[0]), double(position[1])};
  }
  // The observer on the style replaces its built-in handling, so the move has to be passed on for
  // middle-button panning to work.
  interactionStyle_->OnMouseMove();
}

void AbstractSpatialView::onMouseWheelForward(vtkObject*) {
  zoomAtCursor(true);
}

void AbstractSpatialView::onMouseWheelBackward(vtkObject*) {
  zoomAtCursor(false);
}

// Zooms about the point under the cursor: note its world position, zoom, read the position again
// and move the camera by the difference. If the cursor was over (10, 5) before and the same pixel
// shows (8, 4) after, the camera moves by (2, 1) and (10, 5) is under the cursor again. Before the
// first render both readings are equal, so the zoom is about the centre.
void AbstractSpatialView::zoomAtCursor(bool forward) {
  vtkCamera* camera = renderer_->GetActiveCamera();
  const bool parallel = camera->GetParallelProjection();
  // With a factor of 1.25, a forward step multiplies the parallel scale by 0.8, or dollies by 1.25
  // in perspective; a backward step does the reverse.
  const double f = viewerModel_.zoomFactor;
  // A smaller parallel scale, or a dolly towards the focal point, zooms in.
  const double factor = (parallel == forward) ? 1 / f : f;
  onMouseMove(nullptr);
  const auto before = cursorWorldPosition_;
  if (parallel)
    camera->SetParallelScale(camera->GetParallelScale() * factor);
  else
    camera->Dolly(factor);
  renderer_->ResetCameraClippingRange();
  // The mouse has not moved, but the same pixel now maps to another world point.
  onMouseMove(nullptr);
  const auto after = cursorWorldPosition_;
  abstractSpatialViewTranslateCamera(camera, {before[0] - after[0], before[1] - after[1], 0});
  repaintRenderWidget();
}

void AbstractSpatialView::on_actionSave_Screenshot_triggered() {
  saveVtkScreenshot(this, renderWidget_->size(),
                    QSize(abstractSpatialViewMaxScreenshotWidth, abstractSpatialViewMaxScreenshotHeight),
                    [this](int width, int height) {
                      // Depth peeling draws overlapping translucent surfaces in the right order at
                      // the cost of extra passes. It is switched on for the picture in rotatable
                      // views, and its reset is requested after the image has been taken.
                      if (rotationEnabled_) renderer_->UseDepthPeelingOn();
                      auto image = renderToImage(width, height);
                      if (rotationEnabled_) requestDepthPeelingReset();
                      return image;
                    });
  repaintRenderWidget();
}

void AbstractSpatialView::on_actionCopy_to_Clipboard_triggered() {
  // Hidden for the rendering only, so that the button is not part of the copied picture.
  if (colorbar_) colorbar_->setAutoButtonVisible(false);
  const auto image = renderToImage(renderWidget_->width(), renderWidget_->height());
  if (colorbar_) colorbar_->setAutoButtonVisible(true);
  const QImage picture = vtkImageToQImage(image);
  QApplication::clipboard()->setImage(picture, QClipboard::Clipboard);
}

void AbstractSpatialView::saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  AbstractVtkView::saveViewState(bookmark, info);
  // Without a colour bar no group is written.
  if (colorbar_) {
    info.enterGroup("Colorbar");
    info.setValue("Enabled", colorbar_->isEnabled() ? "true" : "false");
    info.leaveGroup();
  }
}

void AbstractSpatialView::restoreViewState(const tavri::ms::MetaInformation& info) {
  AbstractVtkView::restoreViewState(info);
  // Entering a group changes the record, and info is const, so a copy is used; it is dropped
  // afterwards and needs no leaveGroup.
  tavri::ms::MetaInformation record = info;
  record.enterGroup("Colorbar");
  // Sets the action rather than the bar, so that button and bar stay in step through the toggle
  // slot. Any text other than exactly true unticks it.
  colorbarAction_->setChecked(record.getValue("Enabled") == "true");
  repaintRenderWidget();
}

// Called on resize and on show, since the bar's layout depends on the size of the view.
void AbstractSpatialView::reattachColorbar() {
  if (!colorbar_) return;
  colorbar_->setRenderer(renderer_);
  colorbar_->setInteractor(interactor_);
  colorbar_->updateLayout();
}

// Empties the renderer and hands its props to the caller with their graphics resources intact. The
// caller adds back those it still wants and then passes the list to releaseLeft, which frees the
// resources of the others.
std::vector<vtkSmartPointer<vtkProp>> AbstractSpatialView::takeProps() {
  std::vector<vtkSmartPointer<vtkProp>> taken;
  vtkPropCollection* props = renderer_->GetViewProps();
  vtkCollectionSimpleIterator it;
  props->InitTraversal(it);
  while (vtkProp* prop = props->GetNextProp(it)) taken.emplace_back(prop);
  // Clearing the collection directly bypasses RemoveViewProp, which would release each prop's
  // graphics resources. That call also ends the renderer's role as consumer, so this has to be
  // done by hand.
  for (const auto& prop : taken) prop->RemoveConsumer(renderer_);
  // The smart pointers gathered above keep the props alive once the collection lets go of them.
  props->RemoveAllItems();
  return taken;
}

void AbstractSpatialView::releaseLeft(const std::vector<vtkSmartPointer<vtkProp>>& taken) {
  for (const auto& prop : taken) {
    // Props that are back in the renderer keep their resources, so they need not be uploaded
    // again.
    if (!renderer_->HasViewProp(prop)) prop->ReleaseGraphicsResources(renderer_->GetRenderWindow());
  }
}

void AbstractSpatialView::resizeEvent(QResizeEvent* event) {
  reattachColorbar();
  AbstractVtkView::resizeEvent(event);
}

void AbstractSpatialView::showEvent(QShowEvent* event) {
  reattachColorbar();
  repaintRenderWidget();
  AbstractVtkView::showEvent(event);
}
