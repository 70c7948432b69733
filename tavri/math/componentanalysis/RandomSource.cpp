/*
 * Draws integers from a per-thread optional engine: next() falls back to std::rand while it is
 * empty, seed() fills or restarts it and useRuntime() empties it, leaving other threads' engines
 * untouched.
 */
#include "tavri/math/componentanalysis/RandomSource.h"

#include <cstdlib>
#include <optional>
#include <random>

namespace tavri::math::componentanalysis {

namespace {

thread_local std::optional<std::mt19937> randomSourceGenerator;

}  // namespace

int RandomSource::next() {
  if (!randomSourceGenerator) return std::rand();
  return std::uniform_int_distribution<int>(0, RAND_MAX)(*randomSourceGenerator);
}

void RandomSource::seed(std::uint32_t seed) { randomSourceGenerator.emplace(seed); }

void RandomSource::useRuntime() { randomSourceGenerator.reset(); }

}  // namespace tavri::math::componentanalysis
