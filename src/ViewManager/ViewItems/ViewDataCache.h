#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "src/ViewManager/ViewItems/SpotRasterLayout.h"
#include "tavri/ms/Spot.h"

namespace tavri::ms {
class Registration;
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

  mutable std::recursive_mutex lock_;
  // The last pair a key was computed for: every ion image asks again for the same 10^5 spots,
  // and comparing them costs a fraction of hashing them.
  std::vector<tavri::ms::Spot> lastKeySpots_;
  std::uint64_t lastKeyRegistration_ = 0;
  std::uint64_t lastKey_ = 0;
  bool hasLastKey_ = false;
  std::unordered_map<std::uint64_t, std::shared_ptr<const std::vector<SpotRasterLayout>>> entries_;
};
