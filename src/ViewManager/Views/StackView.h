#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <boost/numeric/ublas/vector.hpp>  // for the coordinates in the signals
#include <vtkSmartPointer.h>

#include <array>
#include <memory>
#include <vector>

#include "src/ViewManager/ViewItems/AbstractViewItem.h"
#include "src/ViewManager/Views/AbstractSpatialView.h"
#include "src/VtkExtensions/OutlineFrame.h"

class CrosshairManager;
class OverviewWidget;
class RegionViewItem;
class TemporaryRegionModel;
class vtkDrawPolygon;
class vtkPropPicker;
class vtkScaleActor;

/// The main 2-D view: every view item layered under a parallel camera, with crosshairs, colour
/// bar, scale bar, overview map and a selection rectangle. A click picks the active spot and a
/// region, a drag submits a rectangle, polygons become new regions, and the layers can be pulled
/// apart ("Explode Stack").
class StackView : public AbstractSpatialView {
  Q_OBJECT
public:
  using Items = std::vector<std::unique_ptr<AbstractViewItem>>;
  using Point = boost::numeric::ublas::vector<double>;

  explicit StackView(QWidget* parent = nullptr);
  ~StackView() override;

  /// Shows the item manager's list (not owned) and follows its items' changes.
  void setItems(const Items& items);
  /// Shows the manager's crosshairs (not owned); null shows none.
  void setCrosshairManager(CrosshairManager* manager);
  /// Ends a bulk change and collects the layers once.
  void endBulkChange();

  /// "DenoisingState" in the current group, then the group "StackView": camera, colour bar,
  /// "Scale", "OverviewMap" and "Regions".
  void saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) override;
  /// A record without a "Regions" group leaves the region switches alone.
  void restoreViewState(const tavri::ms::MetaInformation& info) override;

Q_SIGNALS:
  /// A click: the region under it, or null.
  void selectedRegionModel(const TemporaryRegionModel* model);
  /// A click at world (x, y, 0), after `selectedRegionModel`.
  void clicked(boost::numeric::ublas::vector<double> coords);
  /// A left drag of more than 10 pixels: the rectangle's world corners in order.
  void selectionRectSubmitted(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
  void drawPolygonFinished(std::vector<boost::numeric::ublas::vector<double>> p);
  void showRegionInnerChanged(bool b);
  void showRegionBorderChanged(bool b);

public Q_SLOTS:
  void onPolygonToggled(bool on);
  void onOverlayScreenshot();
  void onToggleScale(bool on);
  void onMinimapToggled(bool on);
  void onExplodeToggled(bool on);
  void onAnimationTimerDoExplode();
  void onPolygonClosed(std::vector<boost::numeric::ublas::vector<double>> p);
  /// Collects the layers, crosshairs and overlays into the renderer again.
  void onImagesChanged();
  void onResetView();
  /// Centres the camera on world (x, y).
  void changeCameraPosition(double x, double y);
  void onMouseMove(vtkObject* object) override;
  /// Polygon keys and the game view's key sequences; the base's keys run as well.
  void onKeyPress(vtkObject*);
  void onLeftButtonDoubleClick(vtkObject*);
  void onRightButtonPress(vtkObject*) override;
  void onRightButtonRelease(vtkObject*) override;
  void onLeftButtonPress(vtkObject*) override;
  void onLeftButtonRelease(vtkObject*) override;

protected:
  void onRenderEndImpl() override;
  /// Replaces an open game view by a new one: the brick game or the snake game.
  virtual void openGameView(bool breakout);

  /// The region item whose outline lies within 5 pixels of the display point, nearest in the
  /// order of a square spiral from the point; null when none.
  RegionViewItem* pickRegion(int x, int y);
  void removeCrosshairActors();
  void addCrosshairActors();
  /// Sets the selection rectangle's corners from two display points.
  void placeSelectionRectangle(double x0, double y0, double x1, double y1);
  /// Once the view has items (a project is open): the first ion image's GL set-up, made at the
  /// next turn of the event loop in frames that end showing what the view shows.
  void queueFirstImageWarmUp();

  vtkSmartPointer<vtkPropPicker> picker_;
  vtkSmartPointer<vtkScaleActor> scaleBar_;
  CrosshairManager* crosshairManager_ = nullptr;
  QAction* polygonAction_ = nullptr;
  QAction* overviewAction_ = nullptr;
  QAction* overlayAction_ = nullptr;
  QAction* scaleAction_ = nullptr;
  QAction* explodeAction_ = nullptr;
  QTimer* explodeTimer_ = nullptr;
  OverviewWidget* overview_ = nullptr;
  QPointer<QWidget> gameView_;
  vtkDrawPolygon* drawer_ = nullptr;
  OutlineFrame selectionRectangle_;
  const Items* items_ = nullptr;
  std::array<double, 6> savedCamera_{};
  double explodeAngle_ = 0;
  int ctrlBCount_ = 0;
  int keySequenceState_ = 0;
  bool hasImages_ = false;
  bool firstImageWarmedUp_ = false;
  bool firstImageWarmUpQueued_ = false;
  std::vector<double> lastClick_;
  std::vector<double> pressPosition_;
  bool doubleClickPressed_ = false;

private:
  std::vector<QMetaObject::Connection> itemConnections_;
  std::vector<QMetaObject::Connection> crosshairConnections_;
};
