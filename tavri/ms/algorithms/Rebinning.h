#pragma once

#include <vector>

namespace tavri::ms::algorithms {

/// Maps a spectrum from its own mass axis onto another one. Implementations hold no data and
/// may be shared between threads.
///
/// Only usable intensities are written or added: normal floating-point numbers (not zero,
/// subnormal, infinite or NaN, judged as doubles). Targets that receive nothing hold 0.
class Rebinning {
public:
  virtual ~Rebinning() = default;

  /// A new spectrum of the target axis's length. Axes are ascending m/z values; the source
  /// intensities must have the source axis's length (InvalidParameterException otherwise).
  virtual std::vector<float> rebin(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities,
                                   const std::vector<double>& targetAxis) const = 0;

protected:
  /// Refuses intensities whose length differs from the source axis.
  static void checkSourceLength(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities);
  /// A normal floating-point number: finite, not zero and not subnormal.
  static bool isUsable(double value);
};

}  // namespace tavri::ms::algorithms
