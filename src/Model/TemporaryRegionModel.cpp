/*
 * Presents one stored region, taking its names, colour, spots and outline from it and signalling
 * what changed. setRegion swaps the region, with clear as its null case. update rereads only names
 * and colour of the region already held, and clears the model once that region is gone.
 */
#include "src/Model/TemporaryRegionModel.h"

#include "tavri/ms/AbstractRegion.h"

namespace {

// One shared empty list stands in while no region is set, so getSpots() still has a list to
// dereference.
const std::shared_ptr<const tavri::ms::SpotList>& temporaryRegionModelNoSpots() {
  static const auto none = std::make_shared<const tavri::ms::SpotList>();
  return none;
}

bool temporaryRegionModelExists(const tavri::ms::AbstractRegion& region) {
  return region.exists() && !region.isRemoved();
}

QColor temporaryRegionModelStoredColor(const tavri::ms::AbstractRegion& region) {
  return QColor(QString::fromStdString(region.getColor()));
}

}  // namespace

TemporaryRegionModel::TemporaryRegionModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent), spots_(temporaryRegionModelNoSpots()) {}

TemporaryRegionModel::~TemporaryRegionModel() = default;

void TemporaryRegionModel::saveState(tavri::ms::MetaInformation&) {}

void TemporaryRegionModel::restoreState(tavri::ms::MetaInformation&) {}

void TemporaryRegionModel::setRegion(const std::shared_ptr<tavri::ms::AbstractRegion>& region) {
  // Regions are compared by id, so a second handle to the same region is dropped and the first
  // kept; null after null still goes on and emits regionChanged.
  if (region && region_ && region->getId() == region_->getId()) return;
  region_ = region;
  spots_ = temporaryRegionModelNoSpots();
  const bool nameChangedNow = StorageObjectBasicInformation::update(region_);
  if (region_) {
    polygons_ = region_->getPolygons();
    spots_ = region_->getSharedSpots();
    Q_EMIT regionChanged();
    setColor(temporaryRegionModelStoredColor(*region_));
  } else {
    polygons_ = tavri::ms::PolygonSet();
    Q_EMIT regionChanged();
  }
  if (nameChangedNow) Q_EMIT nameChanged();
}

void TemporaryRegionModel::clear() {
  setRegion(nullptr);
}

bool TemporaryRegionModel::update() {
  if (!region_ || !temporaryRegionModelExists(*region_)) {
    clear();
    return false;
  }
  const bool nameChangedNow = StorageObjectBasicInformation::update(region_);
  if (nameChangedNow) Q_EMIT nameChanged();
  // Removed between the two looks: only the names tell.
  if (!temporaryRegionModelExists(*region_)) return nameChangedNow;
  const std::string stored = region_->getColor();
  // Another spelling of the same colour passes this test but stops in storeColor: "#FF0000"
  // differs from "#ff0000" as text, yet gives an equal QColor and no signal.
  if (!stored.empty() && stored != color_.name().toStdString()) setColor(temporaryRegionModelStoredColor(*region_));
  return true;
}

bool TemporaryRegionModel::storeColor(const QColor& color) {
  if (color == color_) return false;
  color_ = color;
  return true;
}

void TemporaryRegionModel::setColor(const QColor& color) {
  if (!storeColor(color)) return;
  if (!isNull()) Q_EMIT colorChanged(color);
}
