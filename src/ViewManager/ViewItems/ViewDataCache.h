#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "src/ViewManager/ViewItems/SpotRasterLayout.h"
#include "tavri/ms/Spot.h"
#include "tavri/ms/SpotList.h"

namespace tavri::ms {
class Registration;
class SpatialStorageObject;
}

/// The raster layouts of every (spot list, registration) pair drawn since the last project was
/// opened, shared by the GUI thread and the tasks that build images. One per process.
class ViewDataCache {
public:
  static ViewDataCache& instance();

  /// Boost's 64-bit hash_combine over the spots in order, then the registration's number;
  /// the order of the spots matters. Pairs are told apart by this key alone.
  static std::uint64_t computeKey(const std::vector<tavri::ms::Spot>& spots,
                                  const std::shared_ptr<tavri::ms::Registration>& registration);
  /// The same for a list its owner shares and never changes: kept itself rather than copied,
  /// so that the next ask with that list needs no comparing.
  static std::uint64_t computeSharedKey(const std::shared_ptr<const tavri::ms::SpotList>& spots,
                                        const std::shared_ptr<tavri::ms::Registration>& registration);

  /// The object's spots, the list it keeps itself, held for as long as this handle of it lives:
  /// the handle keeps its spots unchanged, and every ion image draws the root region's 10^5 of
  /// them. Another handle, or the same one after clear, is asked again.
  std::shared_ptr<const tavri::ms::SpotList> getSpots(
      const std::shared_ptr<const tavri::ms::SpatialStorageObject>& object);

  bool contains(std::uint64_t key) const;
  /// A copy of the entry; std::out_of_range "invalid unordered_map<K, T> key" when it is not held.
  std::vector<SpotRasterLayout> get(std::uint64_t key) const;
  /// The entry itself, shared: an insert under its key meanwhile replaces the cache's entry and
  /// leaves this one as it was. Null when it is not held. Drawing reads the layouts of 10^5
  /// spots for every image; a copy of them would cost more than the image.
  std::shared_ptr<const std::vector<SpotRasterLayout>> find(std::uint64_t key) const;
  /// Replaces an entry held under the key.
  void insert(std::uint64_t key, const std::vector<SpotRasterLayout>& layouts);
  void clear();

private:
  ViewDataCache() = default;
  // shared is the list holding spots, or null when the caller keeps them only for the call.
  static std::uint64_t computeKey(const std::vector<tavri::ms::Spot>& spots,
                                  const std::shared_ptr<const tavri::ms::SpotList>& shared,
                                  const std::shared_ptr<tavri::ms::Registration>& registration);

  // The spots, sharing the list getSpots holds, when they are that list's; null otherwise.
  std::shared_ptr<const std::vector<tavri::ms::Spot>> heldSpots(const std::vector<tavri::ms::Spot>& spots) const;

  mutable std::recursive_mutex lock_;
  // The last pair a key was computed for: every ion image asks again for the same 10^5 spots,
  // and comparing them costs a fraction of hashing them. Spots handed out by getSpots are kept
  // as they are (aliasing the list that holds them), and asked for again need no comparing.
  std::shared_ptr<const std::vector<tavri::ms::Spot>> lastKeySpots_;
  std::uint64_t lastKeyRegistration_ = 0;
  std::uint64_t lastKey_ = 0;
  bool hasLastKey_ = false;
  std::unordered_map<std::uint64_t, std::shared_ptr<const std::vector<SpotRasterLayout>>> entries_;
  std::weak_ptr<const tavri::ms::SpatialStorageObject> spotsObject_;
  std::shared_ptr<const tavri::ms::SpotList> objectSpots_;
};
