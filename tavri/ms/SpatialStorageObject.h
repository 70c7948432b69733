#pragma once

#include <memory>
#include <mutex>
#include <optional>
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

private:
  mutable std::mutex spotsMutex_;  // guards the cache only; never held while calling the storage
  mutable std::optional<SpotList> spots_;
};

}  // namespace tavri::ms
