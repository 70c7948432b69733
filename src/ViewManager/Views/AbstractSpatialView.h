#pragma once

#include <QString>

#include <array>
#include <initializer_list>
#include <vector>

#include <vtkProp.h>
#include <vtkSmartPointer.h>

#include "src/ViewManager/Views/AbstractVtkView.h"
#include "src/ViewManager/Views/ViewerModel.h"

class QAction;
class QComboBox;
class vtkSlidableColorbar;

/// The common base of the stack, tile and 3-D views: the first seven toolbar actions and the
/// denoising box, mouse, wheel and keys taken away from VTK's camera style so that each view
/// decides what they do, keyboard navigation, zoom towards the cursor, the colour bar, and
/// screenshots to a file or the clipboard.
class AbstractSpatialView : public AbstractVtkView {
  Q_OBJECT
public:
  explicit AbstractSpatialView(QWidget* parent = nullptr);
  ~AbstractSpatialView() override;

  /// Attaches the colour bar to this view's renderer and interactor; null detaches.
  void setColorbar(vtkSlidableColorbar* colorbar);
  vtkSlidableColorbar* getColorbar() const { return colorbar_; }
  ViewerModel& getViewerModel() { return viewerModel_; }

  /// The camera, the view's picture and the colour bar's "Colorbar"/"Enabled".
  void saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) override;
  /// The camera; the colour bar goes off unless "Colorbar"/"Enabled" reads "true".
  void restoreViewState(const tavri::ms::MetaInformation& info) override;
  void resetCamera() override;
  void prepareCapture(bool capturing) override;
  /// Shows everything visible.
  virtual void resetZoom();
  /// View-up (0, 1, 0).
  virtual void resetRotation();

Q_SIGNALS:
  void hotspotRemovalTriggered();
  void hotspotRemovalClear();
  void denoisingStateChanged(QString state);

public Q_SLOTS:
  /// Shows the level chosen in another view; sends nothing back.
  void onDenoisingStateChanged(QString state);
  /// Another view's region switches: shown here without being sent back. A view without the
  /// switch ignores it.
  void onRegionInnerChanged(bool b);
  void onRegionBorderChanged(bool b);
  virtual void onLeftButtonPress(vtkObject*) {}
  virtual void onLeftButtonRelease(vtkObject*) {}
  virtual void onRightButtonPress(vtkObject*) {}
  virtual void onRightButtonRelease(vtkObject*) {}
  virtual void onKeypress(vtkObject*);
  /// Tracks the cursor in world and display coordinates, then lets the camera style go on
  /// with a drag it started.
  virtual void onMouseMove(vtkObject*);
  virtual void onMouseWheelForward(vtkObject*);
  virtual void onMouseWheelBackward(vtkObject*);
  void on_actionReset_Zoom_triggered();
  void on_actionReset_Rotation_triggered();
  void on_actionSave_Screenshot_triggered();
  void on_actionCopy_to_Clipboard_triggered();
  void on_actionToggle_Colorbar_toggled(bool on);
  void onDenoisingComboBoxItemChanged(QString state);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

  /// Zooms in (forward) or out keeping the world point under the cursor in place.
  void zoomAtCursor(bool forward);
  /// The arrow, comma and period keys: pan, or turn with Ctrl.
  void navigate(const QString& key, bool ctrl);
  /// Moves camera and focal point by the world distance of a display offset.
  void panByDisplayOffset(double dx, double dy);
  /// World point of a display point on the focal plane's depth 0.
  std::array<double, 3> displayToWorld(double x, double y) const;
  /// Gives the colour bar this view's renderer and interactor again.
  void reattachColorbar();
  /// Every prop out of the renderer, in order, without releasing what it holds on the graphics
  /// side (removing a prop from a renderer releases its textures and buffers): those the view
  /// puts back keep theirs.
  std::vector<vtkSmartPointer<vtkProp>> takeProps();
  /// Releases the graphics side of the props taken that the renderer does not hold again.
  void releaseLeft(const std::vector<vtkSmartPointer<vtkProp>>& taken);
  /// The view's actions in order with a separator before each of the given positions, then a
  /// separator and the denoising box.
  void fillToolbar(std::initializer_list<int> separatorsBefore);

  ViewerModel viewerModel_;
  std::array<double, 3> cursorWorldPosition_{0, 0, 0};
  std::array<double, 2> cursorDisplayPosition_{0, 0};
  vtkSlidableColorbar* colorbar_ = nullptr;
  QAction* resetZoomAction_ = nullptr;
  QAction* resetRotationAction_ = nullptr;
  QAction* screenshotAction_ = nullptr;
  QAction* clipboardAction_ = nullptr;
  QAction* hotspotRemovalAction_ = nullptr;
  QAction* hotspotResetAction_ = nullptr;
  QAction* colorbarAction_ = nullptr;
  QComboBox* denoisingComboBox_ = nullptr;
  /// Made by the views that have the switches.
  QAction* regionBorderAction_ = nullptr;
  QAction* regionFillingAction_ = nullptr;
};
