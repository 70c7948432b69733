/*
 * Turns changes of the active spot and of the picked spectra into crosshair changes. The list
 * holds the crosshairs, with the active spot's at the front from construction on. A map leads from
 * each spectrum model to its list entry, and the slots for colour, spot and visibility find that
 * entry through sender().
 */
#include "src/ViewManager/Managers/CrosshairManager.h"

#include <boost/numeric/ublas/vector.hpp>
#include <vtkActor.h>

#include <stdexcept>

#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/Registration.h"

CrosshairManager::CrosshairManager(QObject* parent) : QObject(parent) {
  Crosshair active;
  active.setSize(crosshairSize_, crosshairSize_, 0);
  crosshairs_.push_back(active);
}

CrosshairManager::~CrosshairManager() = default;

void CrosshairManager::setModel(TavriLabModel* model) {
  for (const auto& connection : modelConnections_) disconnect(connection);
  modelConnections_.clear();
  model_ = model;
  if (model_ == nullptr) return;
  modelConnections_.push_back(
      connect(model_, &TavriLabModel::activeSpotChanged, this, &CrosshairManager::onActiveSpotChanged));
  modelConnections_.push_back(
      connect(&model_->getSpectra(), &ModelListBase::added, this, &CrosshairManager::onSpectrumModelAdded));
  // Spectra picked before the binding get their crosshairs the same way as later ones.
  for (std::size_t i = 0; i < model_->getSpectra().size(); ++i) onSpectrumModelAdded(static_cast<int>(i));
}

void CrosshairManager::setCrosshairSize(double size) {
  if (size == crosshairSize_) return;
  crosshairSize_ = size;
  for (auto& crosshair : crosshairs_) crosshair.setSize(size, size, 0);
  // The actors stay the same objects, so a repaint is enough.
  Q_EMIT triggerUpdate();
}

std::vector<vtkSmartPointer<vtkActor>> CrosshairManager::getActors() const {
  std::vector<vtkSmartPointer<vtkActor>> actors;
  for (const auto& crosshair : crosshairs_) actors.push_back(crosshair.getActor());
  return actors;
}

void CrosshairManager::placeAtSpot(Crosshair& crosshair, tavri::ms::Spot spot) const {
  const auto& registration = model_->getInitialRegistration();
  // Without a registration a spot has no world position, and the crosshair stays where it was.
  if (!registration) return;
  const auto world = registration->getCoordinate(spot);
  // Just above the image plane z = 0 of the 2-D views.
  crosshair.setPosition(world[0], world[1], 1);
}

void CrosshairManager::onActiveSpotChanged(tavri::ms::Spot s) {
  Crosshair& active = crosshairs_.front();
  if (s == tavri::ms::NO_SPOT) {
    active.setVisible(false);
    return;
  }
  placeAtSpot(active, s);
  active.setVisible(true);
}

void CrosshairManager::onSpectrumModelAdded(int idx) {
  SpectrumModel* spectrum = model_->getSpectra().at(idx);
  connect(spectrum, &ColorAndVisibilityModel::colorChanged, this, &CrosshairManager::onSpectrumModelColorChanged);
  connect(spectrum, &QObject::destroyed, this, &CrosshairManager::onSpectrumModelDestroyed);
  connect(spectrum, &SpectrumModel::dataChanged, this, &CrosshairManager::onSpectrumModelSpotChanged);
  connect(spectrum, &ColorAndVisibilityModel::visibleChanged, this,
          &CrosshairManager::onSpectrumModelVisibilityChanged);
  Crosshair crosshair;
  if (spectrum->getSpot() != tavri::ms::NO_SPOT) placeAtSpot(crosshair, spectrum->getSpot());
  crosshair.setSize(crosshairSize_, crosshairSize_, 0);
  const QColor colour = spectrum->getColor();
  // QColor counts from 0 to 255, the crosshair from 0 to 1: 51 becomes 0.2.
  crosshair.setColor(colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0);
  // List iterators survive insertions and the removal of other entries, so the map can keep them;
  // a vector's would not. The copy in the list shares its actor with the local one.
  spectrumCrosshairs_[spectrum] = crosshairs_.insert(crosshairs_.end(), crosshair);
  Q_EMIT crosshairsChanged();
}

// Works only inside a slot run by a followed spectrum's signal. In a direct call sender() is null,
// the map has no such key, and this throws.
Crosshair& CrosshairManager::senderCrosshair() {
  const auto found = spectrumCrosshairs_.find(sender());
  if (found == spectrumCrosshairs_.end()) throw std::out_of_range("invalid map<K, T> key");
  return *found->second;
}

void CrosshairManager::onSpectrumModelColorChanged(QColor col) {
  senderCrosshair().setColor(col.red() / 255.0, col.green() / 255.0, col.blue() / 255.0);
  Q_EMIT crosshairsChanged();
}

void CrosshairManager::onSpectrumModelDestroyed(QObject* obj) {
  const auto found = spectrumCrosshairs_.find(obj);
  if (found != spectrumCrosshairs_.end()) {
    // The list entry goes first, while the map entry that holds its iterator still exists.
    crosshairs_.erase(found->second);
    spectrumCrosshairs_.erase(found);
  }
  Q_EMIT crosshairsChanged();
}

void CrosshairManager::onSpectrumModelSpotChanged() {
  Crosshair& crosshair = senderCrosshair();
  auto* spectrum = qobject_cast<SpectrumModel*>(sender());
  // A spectrum without a spot leaves its crosshair at the last position.
  if (spectrum->getSpot() != tavri::ms::NO_SPOT) placeAtSpot(crosshair, spectrum->getSpot());
  crosshair.setVisible(spectrum->isVisible());
  Q_EMIT triggerUpdate();
}

void CrosshairManager::onSpectrumModelVisibilityChanged() {
  Crosshair& crosshair = senderCrosshair();
  crosshair.setVisible(qobject_cast<SpectrumModel*>(sender())->isVisible());
  Q_EMIT crosshairsChanged();
}
