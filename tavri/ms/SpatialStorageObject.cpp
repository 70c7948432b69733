#include "tavri/ms/SpatialStorageObject.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

SpatialStorageObject::SpatialStorageObject(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : StorageObject(storage, id) {}

SpatialStorageObject::SpatialStorageObject(const SpatialStorageObject& other) : StorageObject(other) {
  std::lock_guard<std::mutex> lock(other.spotsMutex_);
  spots_ = other.spots_;
}

SpotList SpatialStorageObject::getSpots() const {
  {
    std::lock_guard<std::mutex> lock(spotsMutex_);
    if (spots_) return *spots_;
  }
  SpotList spots = requireStorage()->getSpotList(*this);
  std::lock_guard<std::mutex> lock(spotsMutex_);
  if (!spots_) spots_ = std::move(spots);
  return *spots_;
}

}  // namespace tavri::ms
