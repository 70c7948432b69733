/*
 * Shows the items' props as layers in one renderer under a parallel camera and turns mouse and key
 * input into selections, polygons and camera moves. Changes to items or crosshairs lead to
 * onImagesChanged, which collects the renderer's props afresh; bulkChange_ holds that back until
 * endBulkChange. drawer_ exists only while a polygon is being drawn and decides whether a left
 * click adds a corner or selects, and whether a rebuild adds the polygon or the crosshairs. The
 * explosion is a timer that turns the camera and spreads the layers, rebuilding at each tick.
 */
#include "src/ViewManager/Views/StackView.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkNew.h>
#include <vtkPropCollection.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "Common/FileDialogs.h"
#include "Common/IconTheme.h"
#include "Common/prompts/Prompts.h"
#include "src/ViewManager/Managers/CrosshairManager.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "src/ViewManager/Views/OverlayScreenshot.h"
#include "src/ViewManager/Views/OverviewWidget.h"
#include "src/ViewManager/Views/VtkDebugView.h"
#include "src/ViewManager/Views/vtkDrawPolygon.h"
#include "src/ViewManager/Views/warmUpFirstImage.h"
#include "src/VtkExtensions/vtkScaleActor.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger stackViewLog("StackView");

// A drag up to this far (display pixels) is still a click.
constexpr double stackViewClickDistance = 10;
// Reach in pixels to each side of the click: 5 gives a square of 2 * 5 + 1 = 11 pixels, so 121
// offsets.
constexpr int stackViewPickTolerance = 5;
constexpr double stackViewExplodeStep = 0.75;     // degrees of azimuth per tick
constexpr double stackViewExplodeEnd = 45;        // the tick after passing it is the last
constexpr int stackViewExplodeInterval = 17;      // ms
constexpr double stackViewMinCrosshairSize = 50;  // world units

// The offsets of an 11 x 11 square walked as a spiral from its centre: right 1, up 1, left 2,
// down 2, right 3, ... so that nearer rings come first.
std::vector<std::pair<int, int>> stackViewSpiral() {
  // Legs come in pairs of equal length, 1, 1, 2, 2, 3 and so on, with the direction turning after
  // each. The walk starts (0,0), (1,0), (1,1), (0,1), (-1,1), (-1,0), (-1,-1), (0,-1), (1,-1): the
  // whole 3 x 3 ring is done before the next begins.
  constexpr int side = 2 * stackViewPickTolerance + 1;
  std::vector<std::pair<int, int>> offsets{{0, 0}};
  int x = 0, y = 0;
  const int dx[] = {1, 0, -1, 0};
  const int dy[] = {0, 1, 0, -1};
  for (int leg = 0; offsets.size() < std::size_t(side * side); ++leg) {
    const int length = leg / 2 + 1;
    // The size is tested here too because the last leg is cut short: it is 11 long, but only 10
    // steps remain in the square.
    for (int step = 0; step < length && offsets.size() < std::size_t(side * side); ++step) {
      x += dx[leg % 4];
      y += dy[leg % 4];
      offsets.emplace_back(x, y);
    }
  }
  return offsets;
}

// Asks Qt and not the interactor, whose control flag onRightButtonPress sets for its own purpose.
bool stackViewCtrlHeld() {
  return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

const char* stackViewBool(bool value) {
  return value ? "true" : "false";
}

}  // namespace

StackView::StackView(QWidget* parent) : AbstractSpatialView(parent) {
  polygonAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/Polygon")), tr("Create new polygonal region"), this);
  polygonAction_->setToolTip(tr("Create new polygonal region: click the corners; a double-click on the last corner or "
                                "Return closes the polygon, BackSpace removes the last corner, Escape cancels"));
  polygonAction_->setCheckable(true);
  polygonAction_->setEnabled(false);
  overviewAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/MiniMap")), tr("Toggle overview map"), this);
  overviewAction_->setCheckable(true);
  overlayAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/SaveOverlay")), tr("Save overlay image"), this);
  overlayAction_->setEnabled(false);
  scaleAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/ScaleBar")), tr("Toggle Scale"), this);
  scaleAction_->setCheckable(true);
  scaleAction_->setChecked(true);
  regionFillingAction_ = new QAction(IconTheme::icon(QStringLiteral(":/Menus/RegionFilling")), tr("Toggle region filling"), this);
  regionFillingAction_->setCheckable(true);
  regionBorderAction_ = new QAction(IconTheme::icon(QStringLiteral(":/Menus/RegionBorder")), tr("Toggle region border"), this);
  regionBorderAction_->setCheckable(true);
  regionBorderAction_->setChecked(true);
  explodeAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/Slices")), tr("Explode Stack"), this);
  explodeAction_->setCheckable(true);

  // Connected only after the initial check states are set, so those run no slot; onToggleScale
  // needs scaleBar_, which is created further down.
  connect(overlayAction_, &QAction::triggered, this, &StackView::onOverlayScreenshot);
  connect(scaleAction_, &QAction::toggled, this, &StackView::onToggleScale);
  connect(polygonAction_, &QAction::toggled, this, &StackView::onPolygonToggled);
  connect(regionBorderAction_, &QAction::toggled, this, &StackView::showRegionBorderChanged);
  connect(regionFillingAction_, &QAction::toggled, this, &StackView::showRegionInnerChanged);
  connect(overviewAction_, &QAction::toggled, this, &StackView::onMinimapToggled);
  connect(explodeAction_, &QAction::toggled, this, &StackView::onExplodeToggled);

  insertAction(clipboardAction_, overlayAction_);
  addActions({scaleAction_, polygonAction_, regionBorderAction_, regionFillingAction_, overviewAction_, explodeAction_});
  // Groups: captures, m/z image scaling, region tools, overview and explosion.
  fillToolbar({5, 9, 12});

  picker_ = vtkSmartPointer<vtkPropPicker>::New();
  interactor_->SetPicker(picker_);
  scaleBar_ = vtkSmartPointer<vtkScaleActor>::New();
  scaleBar_->GetLegendTitleProperty()->SetColor(0.86, 0.86, 0.86);
  scaleBar_->GetLegendLabelProperty()->SetColor(0.86, 0.86, 0.86);
  scaleBar_->SetBottomOffset(32);
  renderer_->AddActor(selectionRectangle_.getActor());

  // The base already sends mouse moves to onMouseMove: a second connection would run the
  // camera style's drag twice per move.
  eventConnections_->Connect(interactionStyle_, vtkCommand::KeyPressEvent, this, SLOT(onKeyPress(vtkObject*)));
  eventConnections_->Connect(interactionStyle_, vtkCommand::LeftButtonDoubleClickEvent, this,
                             SLOT(onLeftButtonDoubleClick(vtkObject*)));

  overview_ = new OverviewWidget(renderWidget_);
  connect(overview_, &OverviewWidget::clickedWorldPosition, this, &StackView::changeCameraPosition);
  overview_->setVisible(false);
  // Stays unconnected and stopped until onExplodeToggled starts it.
  explodeTimer_ = new QTimer(this);

  // With parallel projection the depth of a layer does not change its size on screen, so exploded
  // layers keep the same scale.
  renderer_->GetActiveCamera()->ParallelProjectionOn();
  setRotationEnabled(false);
}

StackView::~StackView() {
  // openGameView gives this view no parent, so it has to be deleted here.
  delete gameView_;
  for (const auto& connection : itemConnections_) disconnect(connection);
  for (const auto& connection : crosshairConnections_) disconnect(connection);
}

// Keeps a pointer to the caller's container, which must outlive its use here. Items put into it
// later are drawn by the next rebuild, but their own changes are followed only after another
// setItems call.
void StackView::setItems(const Items& items) {
  for (const auto& connection : itemConnections_) disconnect(connection);
  itemConnections_.clear();
  items_ = &items;
  bool registeredImage = false;
  for (const auto& item : items) {
    itemConnections_.push_back(connect(item.get(), &AbstractViewItem::imageChanged, this, &StackView::onImagesChanged));
    itemConnections_.push_back(
        connect(item.get(), &AbstractViewItem::imagePropertiesChanged, this, &StackView::requestRender));
    registeredImage = registeredImage || dynamic_cast<RegisteredImageViewItem*>(item.get()) != nullptr;
  }
  // The overlay image is offered only if at least one item is a registered image.
  overlayAction_->setEnabled(registeredImage);
  onImagesChanged();
}

// Only the connections change here; the new manager's actors enter the renderer with the next
// rebuild.
void StackView::setCrosshairManager(CrosshairManager* manager) {
  for (const auto& connection : crosshairConnections_) disconnect(connection);
  crosshairConnections_.clear();
  crosshairManager_ = manager;
  if (!manager) return;
  crosshairConnections_.push_back(
      connect(manager, &CrosshairManager::crosshairsChanged, this, &StackView::onImagesChanged));
  crosshairConnections_.push_back(connect(manager, &CrosshairManager::triggerUpdate, this, &StackView::onUpdateView));
}

// However many changes were held back, they end in a single rebuild.
void StackView::endBulkChange() {
  bulkChange_ = false;
  onImagesChanged();
}

// Used with addCrosshairActors around a camera fit, so that the crosshairs do not widen the
// bounds, and to hide them while a polygon is drawn.
void StackView::removeCrosshairActors() {
  if (!crosshairManager_) return;
  for (const auto& actor : crosshairManager_->getActors()) renderer_->RemoveActor(actor);
}

void StackView::addCrosshairActors() {
  if (!crosshairManager_) return;
  for (const auto& actor : crosshairManager_->getActors()) renderer_->AddActor(actor);
}

// The order matters: take all props out, add the items, fit the camera, then add the colour bar,
// scale bar and other helpers, and release what did not come back.
void StackView::onImagesChanged() {
  if (bulkChange_) return;
  // The props are collected again in order; those that stay keep their textures and buffers
  // (removing a prop from a renderer releases them), only those that leave release theirs.
  // The colour bar's sliders are among them: their widgets stay on and their representations
  // come back with the colour bar.
  const std::vector<vtkSmartPointer<vtkProp>> previous = takeProps();
  overview_->clear();
  int shown = 0;
  if (items_) {
    for (const auto& item : *items_) {
      PropGroup& props = item->getProps(AbstractViewItem::STACK);
      props.addTo(renderer_);
      // Hidden items are added to the renderer as well but do not count as shown, so hiding the
      // last visible one also counts as having no images.
      if (item->isVisible() && !props.props.empty()) ++shown;
      if (dynamic_cast<RegisteredImageViewItem*>(item.get())) overview_->addImage(props);
    }
  }
  const bool hasImages = shown > 0;
  // Only the items' props are in the renderer here: the camera fits the images alone.
  if (hasImages != hasImages_) {
    stackViewLog.info() << "reset view";
    resetCamera();
  }
  if (colorbar_) {
    colorbar_->setRenderer(renderer_);
    colorbar_->setInteractor(interactor_);
    colorbar_->updateLayout();
  }
  hasImages_ = hasImages;
  scaleBar_->SetHasImage(hasImages_);
  polygonAction_->setEnabled(hasImages_);
  // Has to precede the test of drawer_: unchecking runs onPolygonToggled at once, which clears
  // drawer_. The crosshairs it adds are added again below, which the renderer ignores for props it
  // already holds.
  if (!hasImages_) polygonAction_->setChecked(false);
  if (drawer_)
    renderer_->AddActor(drawer_->getActor());
  else
    addCrosshairActors();
  renderer_->AddViewProp(scaleBar_);
  renderer_->AddActor(selectionRectangle_.getActor());
  renderer_->AddActor2D(frameRateText_);
  // Comes last, since only now is it settled which of the former props are back in the renderer;
  // releasing earlier would cost the staying ones their textures.
  releaseLeft(previous);
  requestRender();
  // Items come with a project's opening.
  if (items_ && !items_->empty() && !firstImageWarmedUp_) queueFirstImageWarmUp();
}

// Several rebuilds before the event loop's next turn queue just one warm-up. The view is the
// timer's context object, so the call is dropped if the view is destroyed first.
void StackView::queueFirstImageWarmUp() {
  if (firstImageWarmUpQueued_) return;
  firstImageWarmUpQueued_ = true;
  // After the opening, while the user has yet to ask for an image: at the event loop's turn,
  // not in the opening's own work.
  QTimer::singleShot(0, this, [this] {
    firstImageWarmUpQueued_ = false;
    // A hidden view has no frame to draw in; the next change tries again.
    if (firstImageWarmedUp_ || !isVisible()) return;
    // Set before the call, so that a rebuild during the warm-up would not queue another one.
    firstImageWarmedUp_ = true;
    warmUpFirstImage(renderer_, colorbar_);
  });
}

void StackView::onToggleScale(bool on) {
  scaleBar_->SetVisibility(on);
  repaintRenderWidget();
}

void StackView::onMinimapToggled(bool on) {
  overview_->setVisible(on);
}

void StackView::onOverlayScreenshot() {
  const QString fileName = getSaveFileNameWithLastDir(this, tr("Select File Name"), QString(), QString(),
                                                      tr("PNG File (*.png);;JPEG File (*.jpg);;TIFF File (*.tiff)"));
  // An empty name means that the dialog was cancelled.
  if (fileName.isEmpty()) return;
  static const Items noItems;
  if (!OverlayScreenshot(items_ ? *items_ : noItems).save(fileName))
    prompts().critical(this, tr("ERROR"), tr("Could not write file!"), QMessageBox::Ok);
}

// Switching on saves the camera and starts the animation; switching off stops it wherever it is,
// restores the camera and lays the layers flat. The action starts unchecked and reports only
// changes, so switching off finds a camera saved earlier.
void StackView::onExplodeToggled(bool on) {
  setRotationEnabled(on);
  // Without this, each new explosion would add a connection and the step would run several times
  // per tick.
  disconnect(explodeTimer_, nullptr, this, nullptr);
  explodeTimer_->stop();
  vtkCamera* camera = renderer_->GetActiveCamera();
  if (on) {
    explodeAngle_ = 0;
    // savedCamera_ holds the position in elements 0 to 2 and the focal point in 3 to 5. The zoom
    // is not part of it, so a zoom made while exploded stays.
    camera->GetPosition(savedCamera_.data());
    camera->GetFocalPoint(savedCamera_.data() + 3);
    connect(explodeTimer_, &QTimer::timeout, this, &StackView::onAnimationTimerDoExplode);
    explodeTimer_->start(stackViewExplodeInterval);
    return;
  }
  camera->SetPosition(savedCamera_.data());
  camera->SetFocalPoint(savedCamera_.data() + 3);
  renderer_->ResetCameraClippingRange();
  camera->OrthogonalizeViewUp();
  if (items_) {
    // Hidden items are put back too, since one may have been moved before it was hidden.
    for (const auto& item : *items_) item->setPosition(0, 0, 0, AbstractViewItem::STACK);
  }
  onImagesChanged();
}

// One tick: turn the camera by a step, then set each visible layer's height from explodeAngle_.
// For an image of 1000 x 500 units, step is 500 / 50 = 10, so at angle 30 neighbouring layers lie
// 300 units apart.
void StackView::onAnimationTimerDoExplode() {
  vtkCamera* camera = renderer_->GetActiveCamera();
  camera->Azimuth(stackViewExplodeStep);
  // The turned camera and moving layers change the depth range, and an old clipping range could
  // cut layers off.
  renderer_->ResetCameraClippingRange();
  camera->OrthogonalizeViewUp();
  if (items_) {
    double step = 0;
    for (const auto& item : *items_) {
      // The first item with a usable extent sets the spacing for all layers; one with zero width
      // or height leaves step at 0 and the search goes on.
      if (step != 0) break;
      if (item->getProps(AbstractViewItem::STACK).props.empty()) continue;  // no extent to measure
      const auto bounds = item->getBounds(AbstractViewItem::STACK);
      step = std::min(bounds[1] - bounds[0], bounds[3] - bounds[2]) / 50;
    }
    int layer = 0;
    for (const auto& item : *items_) {
      // Hidden items take no layer number, so they leave no gap. The first visible one is layer 0
      // and stays at height 0.
      if (!item->isVisible()) continue;
      item->setPosition(0, 0, step * explodeAngle_ * layer, AbstractViewItem::STACK);
      ++layer;
    }
  }
  // Tested before the increase: the ticks use 0, 0.75, 1.5 and so on, and the 62nd, at 45.75, is
  // the first above 45. At 17 ms each that takes about a second.
  if (explodeAngle_ > stackViewExplodeEnd) explodeTimer_->stop();
  explodeAngle_ += stackViewExplodeStep;
  onImagesChanged();
}

// Testing drawer_ as well as the flag makes repeated calls with the same state harmless. The
// crosshairs leave the renderer while the polygon is drawn and return afterwards.
void StackView::onPolygonToggled(bool on) {
  if (on && !drawer_) {
    removeCrosshairActors();
    drawer_ = new vtkDrawPolygon(renderer_, this);
    connect(drawer_, &vtkDrawPolygon::polygonClosed, this, &StackView::onPolygonClosed);
    renderer_->AddActor(drawer_->getActor());
  } else if (!on && drawer_) {
    disconnect(drawer_, nullptr, this, nullptr);
    renderer_->RemoveActor(drawer_->getActor());
    // A closed polygon ends drawing from inside the drawer's own call.
    drawer_->deleteLater();
    // Cleared at once although the object lives until the event loop runs, so that no handler
    // passes further clicks or keys to it.
    drawer_ = nullptr;
    addCrosshairActors();
  }
  repaintRenderWidget();
}

// Unchecking the action runs onPolygonToggled, which gives up the drawer. The points are taken by
// value, so they do not depend on it.
void StackView::onPolygonClosed(std::vector<Point> p) {
  Q_EMIT drawPolygonFinished(p);
  polygonAction_->setChecked(false);
}

void StackView::onResetView() {
  removeCrosshairActors();
  resetCamera();
  addCrosshairActors();
}

// Position and focal point get the same x and y and keep their own z, so the camera looks straight
// along z afterwards, with the zoom unchanged.
void StackView::changeCameraPosition(double x, double y) {
  vtkCamera* camera = renderer_->GetActiveCamera();
  double focal[3], position[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  camera->SetFocalPoint(x, y, focal[2]);
  camera->SetPosition(x, y, position[2]);
  repaintRenderWidget();
}

// Each corner is converted on its own, because under a turned camera a screen rectangle is not
// aligned with the world axes. The corners run around the rectangle: (x0,y0), (x0,y1), (x1,y1),
// (x1,y0).
void StackView::placeSelectionRectangle(double x0, double y0, double x1, double y1) {
  const auto c0 = displayToWorld(x0, y0);
  const auto c1 = displayToWorld(x0, y1);
  const auto c2 = displayToWorld(x1, y1);
  const auto c3 = displayToWorld(x1, y0);
  selectionRectangle_.setCorners(c0[0], c0[1], c1[0], c1[1], c2[0], c2[1], c3[0], c3[1]);
}

void StackView::onMouseMove(vtkObject* object) {
  AbstractSpatialView::onMouseMove(object);
  if (drawer_) {
    drawer_->setCurrentPoint(cursorWorldPosition_[0], cursorWorldPosition_[1]);
  } else if (!pressPosition_.empty() && renderedOnce_) {
    const double cx = cursorDisplayPosition_[0], cy = cursorDisplayPosition_[1];
    const double px = pressPosition_[0], py = pressPosition_[1];
    // The distance must exceed 10: a move by (6, 8) is exactly 10 and still a click, while (8, 8)
    // is about 11.3 and shows the rectangle. Moving back towards the start hides it again.
    if (std::hypot(cx - px, cy - py) > stackViewClickDistance) {
      placeSelectionRectangle(px, py, cx, cy);
      selectionRectangle_.setVisible(true);
    } else {
      selectionRectangle_.setVisible(false);
    }
  }
  repaintRenderWidget();
}

// A non-empty pressPosition_ stands for a held left button until the release clears it. The press
// is not passed on to the camera style, so a left drag selects and does not turn the view.
void StackView::onLeftButtonPress(vtkObject*) {
  const int* position = interactor_->GetEventPosition();
  pressPosition_ = {double(position[0]), double(position[1])};
}

void StackView::onLeftButtonDoubleClick(vtkObject*) {
  // The second press of a double-click: its release ends a polygon instead of adding a corner.
  doubleClickPressed_ = true;
}

// Ends one of three things: a polygon click while drawer_ exists, a rectangle if the mouse moved
// far enough, or a plain click.
void StackView::onLeftButtonRelease(vtkObject*) {
  const int* position = interactor_->GetEventPosition();
  const double x = position[0], y = position[1];
  const auto world = displayToWorld(x, y);
  // Read and cleared in one step, so that the mark holds for this release only, with or without a
  // drawer.
  const bool doubleClick = std::exchange(doubleClickPressed_, false);
  if (drawer_) {
    // The first click of a double-click placed the corner already.
    if (doubleClick)
      drawer_->addDoubleClick(world[0], world[1]);
    else
      drawer_->addPoint(world[0], world[1]);
    pressPosition_.clear();
    repaintRenderWidget();
    return;
  }
  RegionViewItem* picked = pickRegion(position[0], position[1]);
  lastClick_ = {world[0], world[1], 0};
  // A release without a recorded press submits nothing.
  if (!pressPosition_.empty()) {
    const double px = pressPosition_[0], py = pressPosition_[1];
    if (std::hypot(x - px, y - py) > stackViewClickDistance) {
      // From the release itself: a release without a move before it still has its rectangle.
      placeSelectionRectangle(px, py, x, y);
      std::array<std::array<double, 3>, 4> c;
      for (int i = 0; i < 4; ++i) c[i] = selectionRectangle_.getCorner(i);
      Q_EMIT selectionRectSubmitted(c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[3][0], c[3][1]);
    } else {
      // Sent for a click on empty space as well, with a null model, so receivers must accept null.
      Q_EMIT selectedRegionModel(picked ? picked->getRegionModel() : nullptr);
      Point click(3);
      for (int i = 0; i < 3; ++i) click(i) = lastClick_[i];
      Q_EMIT clicked(click);
    }
    selectionRectangle_.setVisible(false);
    pressPosition_.clear();
  }
  repaintRenderWidget();
}

// Finds the region whose outline lies nearest to the click, ring by ring. Only outline actors are
// offered to the picker, so images lying over or under them cannot take the hit.
RegionViewItem* StackView::pickRegion(int x, int y) {
  if (!items_) return nullptr;
  std::map<vtkProp*, RegionViewItem*> owners;
  vtkNew<vtkPropCollection> outlines;
  for (const auto& item : *items_) {
    auto* region = dynamic_cast<RegionViewItem*>(item.get());
    if (!region) continue;
    for (const auto& prop : region->getProps(AbstractViewItem::STACK).props) owners[prop.Get()] = region;
    if (region->getOutlineActor()) outlines->AddItem(region->getOutlineActor());
  }
  if (outlines->GetNumberOfItems() == 0) return nullptr;
  static const auto spiral = stackViewSpiral();
  for (const auto& [dx, dy] : spiral) {
    if (!picker_->PickProp(x + dx, y + dy, renderer_, outlines)) continue;
    // The picker returns a bare prop, and the map leads back to its region. A prop without an
    // owner does not end the search.
    const auto owner = owners.find(picker_->GetViewProp());
    if (owner != owners.end()) return owner->second;
  }
  return nullptr;
}

// The camera style is driven through its other buttons: its middle button pans, its left button
// turns. Ctrl is checked first, so panning works whether or not rotation is enabled.
void StackView::onRightButtonPress(vtkObject*) {
  if (stackViewCtrlHeld()) {
    interactionStyle_->OnMiddleButtonDown();  // pan
    return;
  }
  // The trackball style spins about the viewing direction while Ctrl is down, and turns freely
  // otherwise (only while exploded).
  if (!rotationEnabled_) interactor_->SetControlKey(1);
  interactionStyle_->OnLeftButtonDown();
}

// The press does not record which movement it began, so both are ended; the style ignores the end
// of one that is not active. The control flag goes back to 0 so that the forced spin does not
// outlast the drag.
void StackView::onRightButtonRelease(vtkObject*) {
  interactor_->SetControlKey(0);
  interactionStyle_->OnLeftButtonUp();
  interactionStyle_->OnMiddleButtonUp();
}

void StackView::onKeyPress(vtkObject*) {
  const char* symbol = interactor_->GetKeySym();
  const QString key = symbol ? QString::fromLatin1(symbol) : QString();
  const bool ctrl = stackViewCtrlHeld();
  if (drawer_) {
    if (key == "Escape") {
      polygonAction_->setChecked(false);
      // Unchecking has already set drawer_ to null, so it must not be used below.
      return;
    }
    if (key == "BackSpace") drawer_->removeLastPoint();
    // Closing can emit polygonClosed, whose handler sets drawer_ to null, so this has to stay the
    // last use of it.
    if (key == "Return") drawer_->close();
  }
  if (!ctrl) return;
  // Other keys in between neither reset the count nor the sequence.
  if (key == "b" && ++ctrlBCount_ == 3) {
    ctrlBCount_ = 0;
    openGameView(true);
  }
  const char* sequence[] = {"w", "u", "r", "m"};
  // Only a matching key moves the state on, and it wraps to 0 after the fourth. With Ctrl held, w,
  // x, u, r, m opens the view just as w, u, r, m does.
  if (key == sequence[keySequenceState_]) {
    keySequenceState_ = (keySequenceState_ + 1) % 4;
    if (keySequenceState_ == 0) openGameView(false);
  }
}

// At most one such view is kept: the former one is deleted before the next is created.
void StackView::openGameView(bool breakout) {
  delete gameView_;
  gameView_ = new VtkDebugView(breakout);
}

void StackView::onRenderEndImpl() {
  // The visible area follows zoom, pan and rotation as a quadrilateral.
  vtkNew<vtkCoordinate> coordinate;
  coordinate->SetCoordinateSystemToNormalizedViewport();
  double corners[8];
  const double normalised[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    coordinate->SetValue(normalised[i][0], normalised[i][1]);
    // The returned pointer refers to the coordinate's own buffer, which the next call overwrites,
    // so x and y are copied at once.
    const double* world = coordinate->GetComputedWorldValue(renderer_);
    corners[2 * i] = world[0];
    corners[2 * i + 1] = world[1];
  }
  overview_->setVisibleArea(corners[0], corners[1], corners[2], corners[3], corners[4], corners[5], corners[6],
                            corners[7]);
  if (crosshairManager_) {
    const double size = double(scaleBar_->GetBarLength() / 4);
    // Crosshairs are a quarter of the scale bar long and so follow the zoom, but not below 50
    // units: a bar of 400 gives 100, a bar of 100 gives 50.
    crosshairManager_->setCrosshairSize(std::max(size, stackViewMinCrosshairSize));
  }
}

// The denoising choice is written outside the "StackView" group, the rest inside it. Each
// enterGroup needs its leaveGroup, or the keys that follow land in the wrong group;
// restoreViewState reads the same layout.
void StackView::saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  info.setValue("DenoisingState", denoisingComboBox_->currentText().toStdString());
  info.enterGroup("StackView");
  AbstractSpatialView::saveViewState(bookmark, info);
  info.enterGroup("Scale");
  info.setValue("Enabled", stackViewBool(scaleBar_->GetVisibility()));
  info.leaveGroup();
  info.enterGroup("OverviewMap");
  info.setValue("Enabled", stackViewBool(overview_->isVisible()));
  info.leaveGroup();
  info.enterGroup("Regions");
  info.setValue("ShowBorder", stackViewBool(regionBorderAction_->isChecked()));
  info.setValue("ShowInner", stackViewBool(regionFillingAction_->isChecked()));
  info.leaveGroup();
  info.leaveGroup();
}

void StackView::restoreViewState(const tavri::ms::MetaInformation& info) {
  // Entering groups changes the object's position, so a copy is walked and the caller's record
  // stays where it was. That is also why the "StackView" group need not be left at the end.
  tavri::ms::MetaInformation record = info;
  const QString denoising = QString::fromStdString(record.getValue("DenoisingState"));
  // Applied to this view directly and then announced, so that listeners can take over the same
  // state.
  onDenoisingStateChanged(denoising);
  Q_EMIT denoisingStateChanged(denoising);
  record.enterGroup("StackView");
  // Leaves the group again before returning, so that record is still in "StackView" for the next
  // lookup and for the base class.
  const auto isTrue = [&record](const char* group, const char* key) {
    record.enterGroup(group);
    const bool value = record.getValue(key) == "true";
    record.leaveGroup();
    return value;
  };
  // Restoring goes through the actions, so their toggled slots update the view and the buttons
  // agree with it.
  scaleAction_->setChecked(isTrue("Scale", "Enabled"));
  overviewAction_->setChecked(isTrue("OverviewMap", "Enabled"));
  // A record without this group leaves both region switches as they are.
  if (record.hasGroup("Regions")) {
    regionBorderAction_->setChecked(isTrue("Regions", "ShowBorder"));
    regionFillingAction_->setChecked(isTrue("Regions", "ShowInner"));
  }
  AbstractSpatialView::restoreViewState(record);
}
