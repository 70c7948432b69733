#pragma once

#include <cmath>
#include <memory>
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

  /// A target axis with what rebinning onto it needs beyond its values, worked out once for
  /// many spectra. It refers to the axis, which must outlive it.
  class Target {
  public:
    explicit Target(const std::vector<double>& axis) : axis_(axis) {}
    virtual ~Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    const std::vector<double>& getAxis() const { return axis_; }

  private:
    const std::vector<double>& axis_;
  };
  /// Here the axis alone; never refuses (a target rebin refuses is refused by rebin).
  virtual std::unique_ptr<Target> prepareTarget(const std::vector<double>& targetAxis) const;
  /// The result of rebin onto the target's axis, into out (its memory reused), with the same
  /// refusals. Here through rebin.
  virtual void rebin(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities,
                     const Target& target, std::vector<float>& out) const;

  /// Refuses intensities whose length differs from the source axis (InvalidParameterException).
  static void checkSourceLength(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities);

protected:
  /// A normal floating-point number: finite, not zero and not subnormal. Inline: the rebinnings
  /// ask it for every value.
  static bool isUsable(double value) { return std::isnormal(value); }
};

}  // namespace tavri::ms::algorithms
