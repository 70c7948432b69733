#pragma once

#include <QObject>
#include <QString>

#include <boost/numeric/ublas/vector.hpp>  // for the coordinates in the slots

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/Registration.h"  // for RegistrationPtr in a slot

class CrosshairManager;
class ItemManager;
class MzImageModel;
class StackView;
class TavriLabModel;
class TemporaryRegionModel;
class TileView;
class View3D;
namespace tavri::ms {
class IStorage;
}

/// Where the spatial views meet the GUI models: hands the item manager's items to the views and
/// turns what the user does in the views into model changes. A click picks the nearest spot and
/// a region, a rectangle selects the regions inside it, a drawn polygon becomes a stored region,
/// and the views' switches and keys act on the item manager and the m/z image list.
class SpatialViewModelConnector : public QObject {
  Q_OBJECT

public:
  using Point = boost::numeric::ublas::vector<double>;

  /// The 3-D view may be null.
  SpatialViewModelConnector(StackView* stackView, TileView* tileView, View3D* view3D, QObject* parent = nullptr);
  ~SpatialViewModelConnector() override;

  /// Binds the managers and the views to the model; null unbinds.
  void setModel(TavriLabModel* model);
  TavriLabModel* getModel() const { return model_; }
  ItemManager* getItemManager() const { return itemManager_; }
  CrosshairManager* getCrosshairManager() const { return crosshairManager_; }

  /// The largest extent of any spot of the project under the registration: how far from its
  /// spot a click may be. 0 without a project. Kept per registration until the project or its
  /// registrations change.
  double getSpotExtentThreshold(const tavri::ms::Registration& registration);

public Q_SLOTS:
  void onChangedItems();
  void onBulkChangeStart();
  void onBulkChangeEnd();
  void onRegionModelSelectedFromView(const TemporaryRegionModel* model);
  void onMzImageModelSelectedFromView(const MzImageModel* model);
  void onMzImageModelRemovedByView();
  void onClicked3d(boost::numeric::ublas::vector<double> coords);
  void onClicked2d(boost::numeric::ublas::vector<double> coords);
  void onSelectionRectSubmitted(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                double y4);
  void onCreateNewRegionFromPolygon(std::vector<boost::numeric::ublas::vector<double>> p);
  void onHotspotRemovalTriggered();
  void onHotspotRemovalClear();
  void onRegistrationsChanged(tavri::ms::RegistrationPtr reg);
  void onDenoisingStateChanged(QString state);
  void onShowRegionBorderChanged(bool b);
  void onShowRegionInnerChanged(bool b);

private:
  void pickAt(const Point& coords, const tavri::ms::Registration& registration);
  /// Every spot that a shown object covers, ascending and distinct.
  std::vector<std::uint64_t> collectCandidateSpots() const;
  void resetHotspots(bool useQuantiles);
  void warnWhenRegionsInvisible();
  void forgetSpotExtents();
  void connectView3D();
  void setView3DItems();
  void beginView3DBulkChange();
  void endView3DBulkChange();
  void rebuildView3DItems();

  TavriLabModel* model_ = nullptr;
  StackView* stackView_;
  TileView* tileView_;
  View3D* view3D_;
  ItemManager* itemManager_;
  CrosshairManager* crosshairManager_;
  std::size_t lastRegionWarning_ = static_cast<std::size_t>(-1);
  std::vector<QMetaObject::Connection> modelConnections_;
  // The threshold per project and registration index.
  std::map<std::pair<const tavri::ms::IStorage*, std::uint64_t>, double> spotExtents_;
};
