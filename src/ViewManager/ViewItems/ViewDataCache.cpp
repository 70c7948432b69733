/*
 * Keeps raster layouts for the whole process, under a 64-bit key hashed from a spot list and a
 * registration's index. Callers compute the key, look it up with find or get, and insert the
 * layouts on a miss. Two shortcuts avoid repeated work: the last key with its spots, and the spot
 * list of the last storage object. One mutex guards all of this state, but hashing and reading
 * from storage happen outside it.
 */
#include "src/ViewManager/ViewItems/ViewDataCache.h"

#include <stdexcept>

#include "tavri/ms/Registration.h"
#include "tavri/ms/SpatialStorageObject.h"

namespace {

// Boost's hash_combine for 64-bit values (MurmurHash2's mixing step), written out so that the
// keys do not change with the Boost version.
std::uint64_t viewDataCacheCombine(std::uint64_t seed, std::uint64_t value) {
  constexpr std::uint64_t m = 0xc6a4a7935bd1e995ULL;
  constexpr int r = 47;
  std::uint64_t k = value * m;
  k ^= k >> r;
  k *= m;
  seed ^= k;
  seed *= m;
  return seed + 0xe6546b64ULL;
}

}  // namespace

ViewDataCache& ViewDataCache::instance() {
  static ViewDataCache cache;
  return cache;
}

std::uint64_t ViewDataCache::computeKey(const std::vector<tavri::ms::Spot>& spots,
                                        const std::shared_ptr<tavri::ms::Registration>& registration) {
  return computeKey(spots, nullptr, registration);
}

std::uint64_t ViewDataCache::computeSharedKey(const std::shared_ptr<const tavri::ms::SpotList>& spots,
                                              const std::shared_ptr<tavri::ms::Registration>& registration) {
  return computeKey(spots->toVector(), spots, registration);
}

// Returns the last key if the registration index matches and the spots are the same vector or
// equal to it; otherwise it hashes the whole list. The registration must not be null.
std::uint64_t ViewDataCache::computeKey(const std::vector<tavri::ms::Spot>& spots,
                                        const std::shared_ptr<const tavri::ms::SpotList>& shared,
                                        const std::shared_ptr<tavri::ms::Registration>& registration) {
  const std::uint64_t number = registration->getIndex();
  ViewDataCache& cache = instance();
  {
    std::lock_guard<std::recursive_mutex> guard(cache.lock_);
    if (cache.hasLastKey_ && cache.lastKeyRegistration_ == number) {
      // Comparing addresses is enough here: lastKeySpots_ keeps its vector alive, so no other list
      // can turn up at the same address.
      if (cache.lastKeySpots_.get() == &spots) return cache.lastKey_;
      if (*cache.lastKeySpots_ == spots) {
        // Equal spots held or shared here stand for the copy from now on.
        if (shared) {
          // This pointer shares ownership of the whole SpotList but points at the vector inside
          // it. The next call with that list then matches by address and skips the comparison of
          // all elements.
          cache.lastKeySpots_ = std::shared_ptr<const std::vector<tavri::ms::Spot>>(shared, &spots);
        } else if (auto held = cache.heldSpots(spots)) {
          cache.lastKeySpots_ = std::move(held);
        }
        return cache.lastKey_;
      }
    }
  }
  std::uint64_t seed = 0;
  // Each step mixes the result so far, so the order of the spots counts: the same spots in another
  // order give another key.
  for (const auto spot : spots) seed = viewDataCacheCombine(seed, spot);
  const std::uint64_t key = viewDataCacheCombine(seed, number);
  std::lock_guard<std::recursive_mutex> guard(cache.lock_);
  // Held and shared spots are never changed: they are kept themselves, any others as a copy.
  auto held = shared ? std::shared_ptr<const std::vector<tavri::ms::Spot>>(shared, &spots) : cache.heldSpots(spots);
  cache.lastKeySpots_ = held ? std::move(held) : std::make_shared<const std::vector<tavri::ms::Spot>>(spots);
  cache.lastKeyRegistration_ = number;
  cache.lastKey_ = key;
  cache.hasLastKey_ = true;
  return key;
}

std::shared_ptr<const std::vector<tavri::ms::Spot>> ViewDataCache::heldSpots(
    const std::vector<tavri::ms::Spot>& spots) const {
  // Matches only the very vector inside objectSpots_, not an equal one. It takes no lock itself,
  // so the caller must hold lock_.
  if (!objectSpots_ || &objectSpots_->toVector() != &spots) return nullptr;
  return std::shared_ptr<const std::vector<tavri::ms::Spot>>(objectSpots_, &spots);
}

std::shared_ptr<const tavri::ms::SpotList> ViewDataCache::getSpots(
    const std::shared_ptr<const tavri::ms::SpatialStorageObject>& object) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // An expired handle locks to null: a new one at its address is never taken for it.
    if (objectSpots_ && spotsObject_.lock() == object) return objectSpots_;
  }
  // Read outside the lock: the first read asks the storage. The object's own list, not a copy.
  auto spots = object->getSharedSpots();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Two threads can both get here for a new object. Each returns the list it read, and the later
  // one stays remembered.
  spotsObject_ = object;
  objectSpots_ = spots;
  return spots;
}

bool ViewDataCache::contains(std::uint64_t key) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return entries_.count(key) != 0;
}

std::vector<SpotRasterLayout> ViewDataCache::get(std::uint64_t key) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
  // Returns a copy of the layouts and throws for an unknown key, whereas find shares the stored
  // list and returns null.
  return *found->second;
}

std::shared_ptr<const std::vector<SpotRasterLayout>> ViewDataCache::find(std::uint64_t key) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second;
}

void ViewDataCache::insert(std::uint64_t key, const std::vector<SpotRasterLayout>& layouts) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Replaces the entry instead of changing its list, so a list obtained earlier from find stays
  // valid and unchanged.
  entries_[key] = std::make_shared<const std::vector<SpotRasterLayout>>(layouts);
}

void ViewDataCache::clear() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  entries_.clear();
  lastKeySpots_ = nullptr;
  // Has to be reset together with lastKeySpots_, which computeKey dereferences whenever this flag
  // is set.
  hasLastKey_ = false;
  spotsObject_.reset();
  objectSpots_ = nullptr;
}
