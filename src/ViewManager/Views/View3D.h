#pragma once

#include <QMetaObject>
#include <QString>

#include <boost/numeric/ublas/vector.hpp>  // for the coordinates in the signals
#include <vtkSmartPointer.h>

#include <array>
#include <memory>
#include <vector>

#include "src/ViewManager/ViewItems/AbstractViewItem.h"
#include "src/ViewManager/Views/AbstractSpatialView.h"

class QAction;
class QComboBox;
class TemporaryRegionModel;
class vtkActor2D;
class vtkImplicitPlaneRepresentation;
class vtkImplicitPlaneWidget2;
class vtkTextActor;

/// The "3D View": the 3-D props of every view item in space, drawn as slices or volumes, cut by
/// one interactive plane (clipping or slicing), with anaglyph stereo and a warning when several
/// translucent images would have to be blended.
class View3D : public AbstractSpatialView {
  Q_OBJECT
public:
  using Items = std::vector<std::unique_ptr<AbstractViewItem>>;

  explicit View3D(QWidget* parent = nullptr);
  ~View3D() override;

  /// Shows the item manager's list (not owned): each item gets the display mode, the plane
  /// mode and the plane, and is followed until the next list.
  void setItems(const Items& items);
  /// Ends a bulk change and rebuilds the scene once.
  void endBulkChange();
  /// No plane, both plane actions unchecked, camera reset.
  void resetSlicingAndClipping();
  /// Rebuilds every item's 3-D props, then the scene.
  void rebuildItems();

  /// "View3D": display mode, stereo, the plane ("SlicingAndClipping"), camera and colour bar.
  void saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) override;
  /// Missing keys read as empty: the switches go off, the display mode stays.
  void restoreViewState(const tavri::ms::MetaInformation& info) override;
  void prepareCapture(bool capturing) override;
  /// Face on from lower z, y up, looking at the centre of the shown items.
  void resetRotation() override;

  QString getDisplayMode() const { return displayMode_; }
  /// 0 no plane, 1 clipping, 2 slicing.
  int getPlaneMode() const { return planeMode_; }

Q_SIGNALS:
  /// Never sent by this view; connected as the other views' clicks are.
  void clicked(boost::numeric::ublas::vector<double> coords);
  /// Every left click, with null: a click here clears the region selection.
  void selectedRegionModel(const TemporaryRegionModel* model);
  void showRegionBorderChanged(bool b);

public Q_SLOTS:
  /// The blending warning and the transparency action, then a repaint (also in a bulk change).
  void onUpdateView() override;
  /// Collects the items' 3-D props into the renderer again.
  void onItemChanged();
  void onResetView();
  /// "Slices" or "Volumes"; other names change nothing.
  void onDisplayModeChanged(QString name);
  void onEnableClipWidget(bool b);
  void onEnableSliceWidget(bool b);
  void onHideWidgetLines(bool b);
  void onStereoscopicViewToggled(bool b);
  /// One frame with depth peeling.
  void onRenderTransparencyActionTriggered();
  void onRightButtonPress(vtkObject*) override;
  void onRightButtonRelease(vtkObject*) override;
  void onMiddleButtonPressed(vtkObject*);
  void onMiddleButtonReleased(vtkObject*);
  void onLeftButtonRelease(vtkObject*) override;
  void onMouseWheelForward(vtkObject*) override;
  void onMouseWheelBackward(vtkObject*) override;
  /// Copies the dragged plane into every item.
  void onInteractionEvent(vtkObject*);

protected:
  void resizeEvent(QResizeEvent* event) override;

  /// Union of the 3-D bounds of the visible items with 3-D props; with none, the inverted
  /// extremes, whose centre is the origin.
  std::array<double, 6> sceneBounds() const;
  /// Whether the picker over the whole window finds as many props as are visible.
  bool propsInView() const;
  /// 0 none, 1 clipping, 2 slicing; clipping and slicing exclude each other.
  void setPlaneMode(int mode);
  void copyPlaneToItems();
  /// Text and icon of the warning, from the bottom of a window of the given height.
  void placeWarning(int height);

  QAction* clipAction_ = nullptr;
  QAction* sliceAction_ = nullptr;
  QAction* planeLinesAction_ = nullptr;
  QAction* stereoAction_ = nullptr;
  QAction* transparencyAction_ = nullptr;
  QComboBox* displayModeBox_ = nullptr;
  const Items* items_ = nullptr;
  QString displayMode_;
  int planeMode_ = 0;
  vtkSmartPointer<vtkImplicitPlaneWidget2> planeWidget_;
  vtkSmartPointer<vtkImplicitPlaneRepresentation> planeRepresentation_;
  vtkSmartPointer<vtkTextActor> warningText_;
  vtkSmartPointer<vtkActor2D> warningIcon_;

private:
  std::vector<QMetaObject::Connection> itemConnections_;
};
