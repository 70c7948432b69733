/*
 * Keeps one process-wide optional seed behind a mutex. forPartition() prefers it to the clock, and
 * Fixed objects set it and put back what they found, so nested ones must be destroyed in reverse
 * order of creation.
 */
#include "tavri/math/classification/RandomSeed.h"

#include <chrono>
#include <mutex>

namespace tavri::math::classification {

namespace {

std::mutex randomSeedMutex;
std::optional<std::uint32_t> randomSeedFixed;

}  // namespace

std::uint32_t RandomSeed::forPartition() {
  // getFixed() copies the seed under the lock, so nothing is held while the clock is read.
  if (const std::optional<std::uint32_t> fixed = getFixed()) return *fixed;
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  const auto ticks = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ticks.count());
}

std::optional<std::uint32_t> RandomSeed::getFixed() {
  std::lock_guard<std::mutex> lock(randomSeedMutex);
  return randomSeedFixed;
}

RandomSeed::Fixed::Fixed(std::uint32_t seed) {
  std::lock_guard<std::mutex> lock(randomSeedMutex);
  previous_ = randomSeedFixed;
  randomSeedFixed = seed;
}

RandomSeed::Fixed::~Fixed() {
  std::lock_guard<std::mutex> lock(randomSeedMutex);
  randomSeedFixed = previous_;
}

}  // namespace tavri::math::classification
