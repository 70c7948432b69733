#include "tavri/ms/SpatialStorageObject.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

SpatialStorageObject::SpatialStorageObject(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : StorageObject(storage, id) {}

SpatialStorageObject::SpatialStorageObject(const SpatialStorageObject& other) : StorageObject(other) {
  std::lock_guard<std::mutex> lock(other.spotsMutex_);
  spots_ = other.spots_;
}

SpotList SpatialStorageObject::getSpots() const { return *SpatialStorageObject::getSharedSpots(); }

std::shared_ptr<const SpotList> SpatialStorageObject::getSharedSpots() const {
  {
    std::lock_guard<std::mutex> lock(spotsMutex_);
    if (spots_) return spots_;
  }
  auto spots = std::make_shared<const SpotList>(requireStorage()->getSpotList(*this));
  std::lock_guard<std::mutex> lock(spotsMutex_);
  if (!spots_) spots_ = std::move(spots);
  return spots_;
}

}  // namespace tavri::ms
