#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

/// A stored object laid on the spot raster: it adds its spot list, read from the storage once
/// and then kept for the life of this handle.
class SpatialStorageObject : public StorageObject {
public:
  SpatialStorageObject(const std::shared_ptr<IStorage>& storage, const std::string& id);
  SpatialStorageObject(const SpatialStorageObject& other);

  /// A copy of the spots; the first call asks the storage.
  virtual SpotList getSpots() const;
  /// The spots this handle keeps, shared instead of copied (10^6 spots are 8 MB); the first call
  /// asks the storage. An object that computes its spots on each call gives a new list each time.
  virtual std::shared_ptr<const SpotList> getSharedSpots() const;

private:
  mutable std::mutex spotsMutex_;  // guards the cache only; never held while calling the storage
  // Never changed once read: handles copied from this one share it.
  mutable std::shared_ptr<const SpotList> spots_;
};

}  // namespace tavri::ms
