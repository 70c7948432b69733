/*
 * Answers questions about spot placement by asking the storage on each call, with this object as
 * the key; only the index is held here. A spot's transform is found through its raster number.
 */
#include "tavri/ms/Registration.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

Registration::Registration(const std::shared_ptr<IStorage>& storage, const std::string& id, std::uint64_t index)
    : StorageObject(storage, id), index_(index) {
  setType("Registration");
}

math::HomogeneousPoint Registration::getCoordinate(std::uint64_t spot) const {
  return requireStorage()->getSpotCoordinates(*this, spot);
}

std::vector<double> Registration::getSpotSize(std::uint64_t spot) const {
  return requireStorage()->getSpotSize(*this, spot);
}

std::int32_t Registration::getMeasurementRasterIndex(std::uint64_t spot) const {
  return requireStorage()->getMeasurementRasterIndex(*this, spot);
}

TransformMatrix Registration::getPixelToWorld(std::int32_t raster) const {
  return requireStorage()->getPixelToWorld(*this, raster);
}

TransformMatrix Registration::getSpotPixelToWorld(std::uint64_t spot) const {
  // The raster number is passed on unchecked, -1 included, so callers should first make sure the
  // spot lies in a raster.
  return getPixelToWorld(getMeasurementRasterIndex(spot));
}

}  // namespace tavri::ms
