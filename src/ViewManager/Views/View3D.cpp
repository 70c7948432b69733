/*
 * Collects the 3-D props of the view items into one renderer and cuts them with a shared plane. A
 * changed item leads to onItemChanged, which refills the renderer and ends in onUpdateView, where
 * the blending warning is decided and the repaint asked for; a change of mere image properties
 * goes straight to onUpdateView. The clip and slice actions both lead to setPlaneMode, and
 * dragging the plane copies it into the items. The item list is borrowed, so it has to stay alive
 * while this view uses it.
 */
#include "src/ViewManager/Views/View3D.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QStringList>
#include <QToolBar>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkActor2D.h>
#include <vtkAreaPicker.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkImageData.h>
#include <vtkImageMapper.h>
#include <vtkImplicitPlaneRepresentation.h>
#include <vtkImplicitPlaneWidget2.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include <algorithm>
#include <limits>

#include "Common/IconTheme.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/MetaInformation.h"

namespace {

// The plane's origin (x, y, z) followed by its normal (x, y, z).
constexpr int view3DPlaneValueCount = 6;
constexpr int view3DIconSize = 24;  // pixels

// restoreViewState compares with exactly "true", so these words are part of the bookmark format.
const char* view3DBool(bool value) {
  return value ? "true" : "false";
}

// RGBA with the rows from the bottom up, as VTK draws images.
vtkSmartPointer<vtkImageData> view3DToVtkImage(const QImage& picture) {
  // This format fixes the byte order to R, G, B, A on any machine, at 4 bytes a pixel, which is
  // what the four-component VTK scalars below expect.
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  auto image = vtkSmartPointer<vtkImageData>::New();
  // A picture that could not be read is 0 × 0; it becomes one pixel, which the fill below makes
  // transparent.
  image->SetDimensions(std::max(rgba.width(), 1), std::max(rgba.height(), 1), 1);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
  auto* out = static_cast<unsigned char*>(image->GetScalarPointer());
  std::fill(out, out + 4 * std::max(rgba.width(), 1) * std::max(rgba.height(), 1), 0);
  for (int row = 0; row < rgba.height(); ++row) {
    const uchar* line = rgba.constScanLine(rgba.height() - 1 - row);
    std::copy(line, line + 4 * rgba.width(), out + 4 * rgba.width() * row);
  }
  return image;
}

// The warning: what `onUpdateView` counts are the images, not the outlines or the photograph.
bool view3DIsImage(const AbstractViewItem& item) {
  return item.itemType() != AbstractViewItem::REGION && item.itemType() != AbstractViewItem::REGISTERED_IMAGE;
}

}  // namespace

View3D::View3D(QWidget* parent) : AbstractSpatialView(parent) {
  displayModeBox_ = new QComboBox(toolbar_);
  displayModeBox_->setToolTip(tr("Set display mode"));
  displayModeBox_->addItems(AbstractViewItem::getDisplayModeNames());
  connect(displayModeBox_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int index) { onDisplayModeChanged(displayModeBox_->itemText(index)); });
  // The box was connected after it was filled, so the index change from filling it did not reach
  // onDisplayModeChanged; the first name is taken here instead.
  displayMode_ = displayModeBox_->itemText(0);

  regionBorderAction_ = new QAction(IconTheme::icon(QStringLiteral(":/Menus/RegionBorder")), tr("Toggle region border"), this);
  regionBorderAction_->setCheckable(true);
  regionBorderAction_->setChecked(true);
  connect(regionBorderAction_, &QAction::toggled, this, &View3D::showRegionBorderChanged);
  clipAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/Clip")), tr("Toggle clipping mode"), this);
  clipAction_->setCheckable(true);
  connect(clipAction_, &QAction::toggled, this, &View3D::onEnableClipWidget);
  sliceAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/Slice")), tr("Toggle slicing mode"), this);
  sliceAction_->setCheckable(true);
  connect(sliceAction_, &QAction::toggled, this, &View3D::onEnableSliceWidget);
  planeLinesAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/BoundingBox")),
                                  tr("Toggle visibility of the clip widget lines"), this);
  planeLinesAction_->setCheckable(true);
  // Checked before the connection is made: onHideWidgetLines uses planeWidget_, which does not
  // exist yet at this point. The action stays disabled until setPlaneMode turns a plane on.
  planeLinesAction_->setChecked(true);
  planeLinesAction_->setEnabled(false);
  connect(planeLinesAction_, &QAction::toggled, this, &View3D::onHideWidgetLines);
  stereoAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/ThreeDee")), tr("Toggle cyan-red 3D feature"), this);
  stereoAction_->setCheckable(true);
  connect(stereoAction_, &QAction::toggled, this, &View3D::onStereoscopicViewToggled);
  transparencyAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/Transparency")),
                                    tr("Improve transparency rendering"), this);
  connect(transparencyAction_, &QAction::triggered, this, &View3D::onRenderTransparencyActionTriggered);
  addActions({regionBorderAction_, clipAction_, sliceAction_, planeLinesAction_, stereoAction_, transparencyAction_,
              recordAction_, autoRotateAction_});

  // Groups: captures, m/z image scaling, region and plane modes, the plane's look and the rest.
  fillToolbar({4, 7, 10});
  toolbar_->addWidget(displayModeBox_);

  planeWidget_ = vtkSmartPointer<vtkImplicitPlaneWidget2>::New();
  planeWidget_->SetInteractor(interactor_);
  planeWidget_->Off();
  // The spatial view base already sends mouse moves and left releases to their hooks: a second
  // connection would turn the camera twice per move.
  eventConnections_->Connect(interactionStyle_, vtkCommand::MiddleButtonPressEvent, this,
                             SLOT(onMiddleButtonPressed(vtkObject*)));
  eventConnections_->Connect(interactionStyle_, vtkCommand::MiddleButtonReleaseEvent, this,
                             SLOT(onMiddleButtonReleased(vtkObject*)));
  eventConnections_->Connect(planeWidget_, vtkCommand::InteractionEvent, this, SLOT(onInteractionEvent(vtkObject*)));
  eventConnections_->Connect(planeWidget_, vtkCommand::UpdateEvent, this, SLOT(onInteractionEvent(vtkObject*)));

  vtkRenderWindow* window = renderWidget_->renderWindow();
  // VTK's depth peeling needs alpha bit planes and a window without multisampling. Peeling itself
  // starts switched off, and onRenderTransparencyActionTriggered turns it on when asked.
  window->AlphaBitPlanesOn();
  window->SetMultiSamples(0);
  window->SetStereoTypeToAnaglyph();
  renderer_->UseDepthPeelingOff();
  // An occlusion ratio of 0 asks for exact peeling: passes go on until no pixel changes, or until
  // 100 have been made.
  renderer_->SetMaximumNumberOfPeels(100);
  renderer_->SetOcclusionRatio(0);

  planeRepresentation_ = vtkSmartPointer<vtkImplicitPlaneRepresentation>::New();
  // The plane's box is drawn 10% larger than the bounds given to PlaceWidget, about the same
  // centre: 0 to 10 becomes -0.5 to 10.5. The factor has to be set before the box is placed.
  planeRepresentation_->SetPlaceFactor(1.1);
  // Dragging can then move and turn the plane, but neither shift nor scale the box around it.
  planeRepresentation_->OutlineTranslationOff();
  planeRepresentation_->ScaleEnabledOff();
  planeRepresentation_->GetPlaneProperty()->SetOpacity(0.1);
  planeRepresentation_->GetOutlineProperty()->SetColor(1, 0, 0);
  planeWidget_->SetRepresentation(planeRepresentation_);

  warningText_ = vtkSmartPointer<vtkTextActor>::New();
  warningText_->SetInput(tr("Blending multiple transparent images is not supported in 3D View").toUtf8().constData());
  // A first position; placeWarning moves text and icon to the top once the height is known.
  warningText_->SetDisplayPosition(32, 4);
  warningText_->GetTextProperty()->SetColor(1, 0, 0);
  vtkNew<vtkImageMapper> iconMapper;
  // As tall as the text's line: the icon sits 26 pixels below the top.
  QImageReader icon(QStringLiteral(":/SpatialView/Warning"));
  icon.setScaledSize(QSize(view3DIconSize, view3DIconSize));
  iconMapper->SetInputData(view3DToVtkImage(icon.read()));
  // Window and level map the range 138.5 - 116.5 = 22 to 138.5 + 116.5 = 255 onto 0 to 255, so
  // values of 22 and below become 0.
  iconMapper->SetColorWindow(233);
  iconMapper->SetColorLevel(138.5);
  warningIcon_ = vtkSmartPointer<vtkActor2D>::New();
  warningIcon_->SetMapper(iconMapper);
  warningIcon_->SetDisplayPosition(4, 4);

  setRotationEnabled(true);
}

View3D::~View3D() {
  // Qt would drop these connections only in the QObject destructor, after this class's members are
  // gone; an item's signal in between would reach a half-destroyed view.
  for (const auto& connection : itemConnections_) disconnect(connection);
  planeWidget_->Off();
}

void View3D::setItems(const Items& items) {
  // An item that is in both the old and the new list would otherwise be connected twice and
  // rebuild the scene twice for each change.
  for (const auto& connection : itemConnections_) disconnect(connection);
  itemConnections_.clear();
  // Keeps the address of the caller's list, not a copy: the later loops over items_ see whatever
  // the list holds by then.
  items_ = &items;
  const QString mode = displayModeBox_->currentText();
  for (const auto& item : items) {
    itemConnections_.push_back(connect(item.get(), &AbstractViewItem::imageChanged, this, &View3D::onItemChanged));
    itemConnections_.push_back(
        connect(item.get(), &AbstractViewItem::imagePropertiesChanged, this, &View3D::onUpdateView));
    item->setDisplayMode(mode);
    // The plane first: a new clip mode rebuilds the item with it.
    planeRepresentation_->GetPlane(item->getClippingPlane());
    item->setClipMode(planeMode_);
  }
  onItemChanged();
}

void View3D::endBulkChange() {
  // Has to be cleared first, because onItemChanged returns at once while it is set.
  bulkChange_ = false;
  onItemChanged();
}

void View3D::resetSlicingAndClipping() {
  // Called directly because setChecked(false) sends no signal for an action that is already off.
  // For one that is on, the unchecking below runs setPlaneMode(0) a second time, with the same
  // result.
  onEnableClipWidget(false);
  onEnableSliceWidget(false);
  clipAction_->setChecked(false);
  sliceAction_->setChecked(false);
  onResetView();
}

void View3D::rebuildItems() {
  if (items_) {
    // The items rebuild first, so that onItemChanged collects their new props.
    for (const auto& item : *items_) item->rebuild3D();
  }
  onItemChanged();
}

std::array<double, 6> View3D::sceneBounds() const {
  constexpr double most = std::numeric_limits<double>::max();
  // Starts inverted so that the first item replaces both ends: x ranges 0 to 4 and 2 to 9 give 0
  // to 9. Callers can tell an empty scene by a minimum above its maximum.
  std::array<double, 6> bounds{most, -most, most, -most, most, -most};
  if (!items_) return bounds;
  for (const auto& item : *items_) {
    if (!item->isVisible() || item->getProps(AbstractViewItem::THREE_D).props.empty()) continue;
    const auto b = item->getBounds(AbstractViewItem::THREE_D);
    for (int axis = 0; axis < 3; ++axis) {
      bounds[2 * axis] = std::min(bounds[2 * axis], b[2 * axis]);
      bounds[2 * axis + 1] = std::max(bounds[2 * axis + 1], b[2 * axis + 1]);
    }
  }
  return bounds;
}

bool View3D::propsInView() const {
  // Without a camera there is no view that could miss a prop, and true keeps onItemChanged from
  // resetting one.
  if (!renderer_->IsActiveCameraCreated()) return true;
  int visible = 0;
  if (items_) {
    for (const auto& item : *items_) {
      // Hidden outlines are in the renderer but draw nothing.
      const auto* region = dynamic_cast<const RegionViewItem*>(item.get());
      if (region && !region->isBorderVisible() && !region->isPreview()) continue;
      visible += item->getProps(AbstractViewItem::THREE_D).countVisible();
    }
  }
  const int* size = interactor_->GetSize();
  // Picks with a frustum through the whole window. With 5 visible props and 4 found, one lies
  // outside the view and the result is false; a prop that is partly inside still counts as found.
  vtkNew<vtkAreaPicker> picker;
  picker->AreaPick(0, 0, size[0], size[1], renderer_);
  return visible == picker->GetProp3Ds()->GetNumberOfItems();
}

void View3D::onItemChanged() {
  if (bulkChange_) return;
  // The colour bar's widgets stay on: their representations come back with the colour bar below,
  // and the props that stay keep their textures and buffers.
  const int planeShown = planeWidget_->GetEnabled();
  planeWidget_->Off();
  // The list holds a reference to each prop, so one that is added again below is not destroyed in
  // between.
  const std::vector<vtkSmartPointer<vtkProp>> previous = takeProps();
  planeWidget_->SetInteractor(interactor_);
  planeWidget_->SetEnabled(planeShown);
  if (items_) {
    for (const auto& item : *items_) item->getProps(AbstractViewItem::THREE_D).addTo(renderer_);
  }
  // Has to come after the props are added, since propsInView compares the items with what the
  // renderer holds. While a cut is active the camera stays where the user put it.
  if (!propsInView() && !clipAction_->isChecked() && !sliceAction_->isChecked()) resetCamera();
  reattachColorbar();
  renderer_->AddActor2D(frameRateText_);
  // The old props are handed over only now, when the renderer already holds the new set and those
  // in both can be told apart.
  releaseLeft(previous);
  // The rebuild took the warning away: check it again and show the new scene.
  onUpdateView();
}

void View3D::onUpdateView() {
  renderer_->RemoveActor2D(warningText_);
  renderer_->RemoveActor2D(warningIcon_);
  int images = 0;
  bool translucent = false;
  if (items_) {
    for (const auto& item : *items_) {
      if (!item->isVisible() || !view3DIsImage(*item)) continue;
      ++images;
      translucent = translucent || item->isTranslucent();
    }
  }
  // One translucent image is enough for the action, while the warning needs two visible images
  // with at least one translucent: an opaque and a translucent one warn, two opaque ones do not.
  transparencyAction_->setEnabled(translucent);
  if (images > 1 && translucent) {
    renderer_->AddActor2D(warningText_);
    renderer_->AddActor2D(warningIcon_);
  }
  repaintRenderWidget();
}

void View3D::resetRotation() {
  vtkCamera* camera = renderer_->GetActiveCamera();
  // Taken before the camera moves, so that the zoom survives. With bounds 0 to 10, 0 to 20 and 0
  // to 2 and a distance of 50, the camera looks at (5, 10, 1) from (5, 10, -49).
  const double distance = camera->GetDistance();
  const auto b = sceneBounds();
  const double centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  camera->SetFocalPoint(centre);
  camera->SetPosition(centre[0], centre[1], centre[2] - distance);
  camera->SetViewUp(0, 1, 0);
  // The near and far planes still fit the old position and could cut the scene off.
  renderer_->ResetCameraClippingRange();
  repaintRenderWidget();
}

void View3D::onResetView() {
  resetCamera();
}

void View3D::onDisplayModeChanged(QString name) {
  // Picking the current mode again would otherwise rebuild every item for nothing.
  if (name == displayMode_) return;
  displayMode_ = name;
  if (items_) {
    for (const auto& item : *items_) item->setDisplayMode(name);
  }
  onItemChanged();
}

void View3D::onEnableClipWidget(bool b) {
  setPlaneMode(b ? 1 : 0);
}

void View3D::onEnableSliceWidget(bool b) {
  setPlaneMode(b ? 2 : 0);
}

void View3D::copyPlaneToItems() {
  if (!items_) return;
  // GetPlane writes the origin and normal into the plane object the item already has; the item
  // does not get a new one.
  for (const auto& item : *items_) planeRepresentation_->GetPlane(item->getClippingPlane());
}

// Can call itself through the actions. Turning slicing on during clipping enters with 2 and
// unchecks the clip action, whose signal runs this method with 0; that inner call switches the
// widget off and returns, and the outer one then sets mode 2 with the plane where it was.
void View3D::setPlaneMode(int mode) {
  if (items_) {
    // All cuts are lifted first, so that sceneBounds below is read with every item in mode 0.
    for (const auto& item : *items_) item->setClipMode(0);
  }
  planeMode_ = 0;
  if (mode == 0) {
    planeWidget_->Off();
    planeLinesAction_->setEnabled(false);
    onItemChanged();
    return;
  }
  if (mode == 1 && sliceAction_->isChecked()) {
    sliceAction_->setChecked(false);  // keeps the plane
  } else if (mode == 2 && clipAction_->isChecked()) {
    clipAction_->setChecked(false);
  } else {
    // Reached when no other plane mode was on: the plane starts in the middle of the scene, facing
    // along y. Bounds 0 to 10, 0 to 6 and 0 to 2 give the origin (5, 3, 1).
    auto bounds = sceneBounds();
    // With nothing shown there is nothing to place the plane over: it only goes to the origin.
    if (bounds[0] <= bounds[1]) planeRepresentation_->PlaceWidget(bounds.data());
    planeRepresentation_->SetNormal(0, 1, 0);
    planeRepresentation_->SetOrigin((bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2,
                                    (bounds[4] + bounds[5]) / 2);
    planeLinesAction_->setChecked(true);
  }
  // The plane goes to the items before the mode, in the same order as in setItems.
  copyPlaneToItems();
  if (items_) {
    for (const auto& item : *items_) item->setClipMode(mode);
  }
  planeMode_ = mode;
  // Lines the user has hidden stay hidden when switching between clipping and slicing; a freshly
  // placed plane has just had them checked above.
  if (planeLinesAction_->isChecked()) planeWidget_->On();
  planeLinesAction_->setEnabled(true);
  onItemChanged();
}

void View3D::onHideWidgetLines(bool b) {
  // Only the widget goes away: the items keep their plane and mode, so the cut stays.
  planeWidget_->SetEnabled(b);
  repaintRenderWidget();
}

void View3D::onStereoscopicViewToggled(bool b) {
  renderWidget_->renderWindow()->SetStereoRender(b);
  repaintRenderWidget();
}

void View3D::onRenderTransparencyActionTriggered() {
  // The setting would hold for later frames as well, so the reset is requested right after the
  // repaint.
  renderer_->UseDepthPeelingOn();
  repaintRenderWidget();
  requestDepthPeelingReset();
}

void View3D::onRightButtonPress(vtkObject*) {
  // In VTK's trackball camera style the left button turns the camera; here the right button does,
  // and the left one is used to clear the region selection.
  interactionStyle_->OnLeftButtonDown();
}

void View3D::onRightButtonRelease(vtkObject*) {
  interactionStyle_->OnLeftButtonUp();
  repaintRenderWidget();
}

void View3D::onMiddleButtonPressed(vtkObject*) {
  // Forwarded by hand, because a VTK interactor style that has an observer for an event calls the
  // observer in place of its own handler.
  interactionStyle_->OnMiddleButtonDown();
}

void View3D::onMiddleButtonReleased(vtkObject*) {
  interactionStyle_->OnMiddleButtonUp();
  repaintRenderWidget();
}

void View3D::onLeftButtonRelease(vtkObject*) {
  Q_EMIT selectedRegionModel(nullptr);
}

void View3D::onMouseWheelForward(vtkObject*) {
  interactionStyle_->OnMouseWheelForward();
}

void View3D::onMouseWheelBackward(vtkObject*) {
  interactionStyle_->OnMouseWheelBackward();
}

void View3D::onInteractionEvent(vtkObject*) {
  if (!vtkImplicitPlaneRepresentation::SafeDownCast(planeWidget_->GetRepresentation())) return;
  // Just the planes are updated during a drag; the scene is not collected again.
  copyPlaneToItems();
}

void View3D::placeWarning(int height) {
  // Display positions count from the bottom: at a height of 600 the text sits at 578 and the icon
  // at 574, so the 24-pixel icon ends 2 pixels below the top.
  warningText_->SetDisplayPosition(32, height - 22);
  warningIcon_->SetDisplayPosition(4, height - 26);
}

void View3D::resizeEvent(QResizeEvent* event) {
  placeWarning(renderWidget_->height());
  AbstractSpatialView::resizeEvent(event);
}

void View3D::prepareCapture(bool capturing) {
  AbstractSpatialView::prepareCapture(capturing);
  vtkRenderWindow* window = renderer_->GetRenderWindow();
  // A capture is placed by the render window's own height, which can differ from the widget's;
  // afterwards the widget's height applies again.
  placeWarning(capturing && window ? window->GetSize()[1] : renderWidget_->height());
}

void View3D::saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  info.enterGroup("View3D");
  info.setValue("DisplayMode", displayMode_.toStdString());
  info.setValue("StereoscopicModeEnabled", view3DBool(stereoAction_->isChecked()));
  info.enterGroup("SlicingAndClipping");
  info.setValue("SlicingEnabled", view3DBool(sliceAction_->isChecked()));
  info.setValue("ClippingEnabled", view3DBool(clipAction_->isChecked()));
  info.setValue("ShowOutlines", view3DBool(planeLinesAction_->isChecked()));
  // Origin in the first three places, normal in the last three; restoreViewState reads them in the
  // same order.
  double plane[view3DPlaneValueCount];
  planeRepresentation_->GetOrigin(plane);
  planeRepresentation_->GetNormal(plane + 3);
  // Ends with a separator too: origin (5, 3, 1) and normal (0, 1, 0) give "5;3;1;0;1;0;".
  QString settings;
  // QString::number never uses the process locale.
  for (double value : plane) settings += QString::number(value, 'g', 6) + ';';
  info.setValue("PlaneSettings", settings.toStdString());
  // Leaves just the inner group, so that the base class writes its part inside "View3D", where
  // restoreViewState has it read.
  info.leaveGroup();
  AbstractSpatialView::saveViewState(bookmark, info);
  info.leaveGroup();
}

void View3D::restoreViewState(const tavri::ms::MetaInformation& info) {
  // A copy, because entering groups changes the record and the caller's one is const.
  tavri::ms::MetaInformation record = info;
  record.enterGroup("View3D");
  const int mode = displayModeBox_->findText(QString::fromStdString(record.getValue("DisplayMode")));
  // An unknown or missing name is not found (-1) and leaves the box alone; a different one reaches
  // the items through onDisplayModeChanged.
  if (mode >= 0) displayModeBox_->setCurrentIndex(mode);
  stereoAction_->setChecked(record.getValue("StereoscopicModeEnabled") == "true");
  record.enterGroup("SlicingAndClipping");
  // Checking an action runs setPlaneMode, which may place the plane in the middle and check its
  // lines. The saved lines and plane therefore have to be applied after both actions. If both are
  // recorded as "true", slicing wins, since it comes second and unchecks clipping.
  clipAction_->setChecked(record.getValue("ClippingEnabled") == "true");
  sliceAction_->setChecked(record.getValue("SlicingEnabled") == "true");
  if (clipAction_->isChecked() || sliceAction_->isChecked()) {
    planeLinesAction_->setChecked(record.getValue("ShowOutlines") == "true");
    // The trailing separator makes seven parts out of six numbers, the last one empty, hence the
    // test for at least six.
    const QStringList parts = QString::fromStdString(record.getValue("PlaneSettings")).split(';');
    // Always written with six numbers; a shorter text leaves the plane where it is.
    if (parts.size() >= view3DPlaneValueCount) {
      double plane[view3DPlaneValueCount];
      for (int i = 0; i < view3DPlaneValueCount; ++i) plane[i] = parts[i].toDouble();  // not a number: 0
      planeRepresentation_->SetOrigin(plane);
      planeRepresentation_->SetNormal(plane + 3);
      // The items still hold the plane that setPlaneMode gave them.
      copyPlaneToItems();
    }
  }
  // Back in "View3D" for the base class; that group needs no leaving, since the copy ends with
  // this method.
  record.leaveGroup();
  AbstractSpatialView::restoreViewState(record);
}
