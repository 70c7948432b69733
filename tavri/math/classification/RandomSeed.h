#pragma once

#include <cstdint>
#include <optional>

namespace tavri::math::classification {

/// The one place where the random draws of cross-validation and SVM training get their seeds,
/// so that tests can make them repeatable.
class RandomSeed {
public:
  /// Seed of a new partition's generator: the fixed seed while one is set, otherwise the low
  /// 32 bits of the system clock's tick count in 100-nanosecond units.
  static std::uint32_t forPartition();
  /// The fixed seed while one is set. The SVM's subset selector then uses it; otherwise it
  /// keeps its library's own default seed.
  static std::optional<std::uint32_t> getFixed();

  /// Fixes every seed until destroyed, then restores the previous state.
  class Fixed {
  public:
    explicit Fixed(std::uint32_t seed);
    ~Fixed();
    Fixed(const Fixed&) = delete;
    Fixed& operator=(const Fixed&) = delete;

  private:
    std::optional<std::uint32_t> previous_;
  };
};

}  // namespace tavri::math::classification
