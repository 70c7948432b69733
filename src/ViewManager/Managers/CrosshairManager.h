#pragma once

#include <QColor>
#include <QMetaObject>
#include <QObject>

#include <list>
#include <map>
#include <vector>

#include <vtkSmartPointer.h>

#include "src/ViewManager/Managers/Crosshair.h"
#include "tavri/ms/Spot.h"

class TavriLabModel;
class vtkActor;

/// The crosshairs of the spatial views: the first marks the application model's active spot,
/// one more marks the spot of each picked spectrum in its colour. Follows the models and tells
/// the views to collect the actors again (`crosshairsChanged`) or only to repaint
/// (`triggerUpdate`).
class CrosshairManager : public QObject {
  Q_OBJECT

public:
  explicit CrosshairManager(QObject* parent = nullptr);
  ~CrosshairManager() override;

  /// Follows the model's active spot and picked spectra; null unbinds.
  void setModel(TavriLabModel* model);
  /// Half-length of every crosshair's x and y lines, in world units.
  void setCrosshairSize(double size);
  double getCrosshairSize() const { return crosshairSize_; }
  /// The active-spot crosshair's actor first, then the spectra's in the order they came.
  std::vector<vtkSmartPointer<vtkActor>> getActors() const;
  const std::list<Crosshair>& getCrosshairs() const { return crosshairs_; }

Q_SIGNALS:
  void crosshairsChanged();
  void triggerUpdate();

public Q_SLOTS:
  void onActiveSpotChanged(tavri::ms::Spot s);
  void onSpectrumModelAdded(int idx);
  void onSpectrumModelColorChanged(QColor col);
  void onSpectrumModelDestroyed(QObject* obj);
  void onSpectrumModelSpotChanged();
  void onSpectrumModelVisibilityChanged();

private:
  /// The crosshair of the spectrum model that sent the signal.
  Crosshair& senderCrosshair();
  void placeAtSpot(Crosshair& crosshair, tavri::ms::Spot spot) const;

  TavriLabModel* model_ = nullptr;
  std::map<QObject*, std::list<Crosshair>::iterator> spectrumCrosshairs_;
  std::list<Crosshair> crosshairs_;
  double crosshairSize_ = 5000;
  std::vector<QMetaObject::Connection> modelConnections_;
};
