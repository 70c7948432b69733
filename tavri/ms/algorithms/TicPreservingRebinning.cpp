#include "tavri/ms/algorithms/TicPreservingRebinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "tavri/InvalidParameterException.h"
#include "tavri/platform/ValueVectors.h"

namespace tavri::ms::algorithms {

namespace {

// The bin [lo, hi] of every point of an axis of at least two points; a bin of a stretch where
// the axis descends has NaN bounds, so nothing computed from it is usable.
struct TicPreservingBins {
  std::vector<double> lo;
  std::vector<double> hi;

  TicPreservingBins() = default;
  explicit TicPreservingBins(const std::vector<double>& axis) { compute(axis); }

  // An empty axis gives no bins; one point needs a neighbour and is not given here.
  void compute(const std::vector<double>& axis) {
    const std::size_t n = axis.size();
    lo.resize(n);
    hi.resize(n);
    if (n == 0) return;
    double previousHi = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      double low = 0.0;
      double high = 0.0;
      if (i == 0) {
        high = (axis[0] + axis[1]) * 0.5;
        low = 2.0 * axis[0] - high;
      } else if (i + 1 < n) {
        low = previousHi;
        high = (axis[i] + axis[i + 1]) * 0.5;
      } else {
        low = previousHi;
        high = 2.0 * axis[i] - low;
      }
      previousHi = high;
      if (high < low) {
        low = high = std::numeric_limits<double>::quiet_NaN();
      }
      lo[i] = low;
      hi[i] = high;
    }
  }
};

// The overlap of each bin with itself over its width, as the walk divides it: 1, or NaN for a
// bin without width or bounds.
std::vector<double> ticPreservingWholeBins(const TicPreservingBins& bins) {
  std::vector<double> whole(bins.lo.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const double width = bins.hi[i] - bins.lo[i];
    whole[i] = bins.lo[i] <= bins.hi[i] ? width / width : std::numeric_limits<double>::quiet_NaN();
  }
  return whole;
}

// A target axis with its bins; an axis of fewer than two points has none (and is refused).
class TicPreservingTarget : public Rebinning::Target {
public:
  explicit TicPreservingTarget(const std::vector<double>& axis)
      : Target(axis), bins(axis.size() < 2 ? std::vector<double>{} : axis), wholeBins(ticPreservingWholeBins(bins)) {}
  TicPreservingBins bins;
  std::vector<double> wholeBins;
};

}  // namespace

std::vector<float> TicPreservingRebinning::rebin(const std::vector<double>& sourceAxis,
                                                 const std::vector<float>& sourceIntensities,
                                                 const std::vector<double>& targetAxis) const {
  std::vector<float> out;
  rebin(sourceAxis, sourceIntensities, *prepareTarget(targetAxis), out);
  return out;
}

std::unique_ptr<Rebinning::Target> TicPreservingRebinning::prepareTarget(const std::vector<double>& targetAxis) const {
  return std::make_unique<TicPreservingTarget>(targetAxis);
}

void TicPreservingRebinning::rebin(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities,
                                   const Target& prepared, std::vector<float>& out) const {
  checkSourceLength(sourceAxis, sourceIntensities);
  const std::vector<double>& targetAxis = prepared.getAxis();
  if (targetAxis.size() < 2) {
    throw InvalidParameterException("TIC preserving rebinning needs a target mass axis of at least two points.");
  }
  // A target another rebinning prepared holds no bins: they are computed here then.
  const auto* own = dynamic_cast<const TicPreservingTarget*>(&prepared);
  TicPreservingBins computed;
  if (own == nullptr) computed.compute(targetAxis);
  const TicPreservingBins& target = own != nullptr ? own->bins : computed;
  const std::size_t targetCount = targetAxis.size();
  if (sourceAxis.size() == targetCount &&
      std::memcmp(sourceAxis.data(), targetAxis.data(), targetCount * sizeof(double)) == 0) {
    // The target's own axis: each source bin is its target bin, so the walk below would pair
    // point t with target t alone and add its share, the whole bin's, to 0. The same sums,
    // without the walk and with the bin's fraction worked out once per target.
    const std::vector<double> fractions = own != nullptr ? std::vector<double>{} : ticPreservingWholeBins(target);
    const double* whole = own != nullptr ? own->wholeBins.data() : fractions.data();
    out.resize(targetCount);
    platform::keepNormalProducts(whole, sourceIntensities.data(), targetCount, out.data());
    return;
  }
  out.assign(targetCount, 0.0F);
  if (sourceAxis.empty()) {
    return;
  }
  if (sourceAxis.size() == 1) {
    // A single point has no bin of its own to share out.
    const double mz = sourceAxis[0];
    for (std::size_t t = 0; t < targetCount; ++t) {
      if (target.lo[t] <= mz && mz <= target.hi[t]) {
        if (isUsable(sourceIntensities[0])) {
          out[t] = sourceIntensities[0];
        }
        break;
      }
    }
    return;
  }
  // The source's bins, in memory the thread keeps from spectrum to spectrum.
  thread_local TicPreservingBins source;
  source.compute(sourceAxis);
  const std::size_t sourceCount = sourceAxis.size();

  std::size_t t = 0;
  while (t < targetCount && target.hi[t] < source.lo[0]) {
    ++t;
  }
  if (t == targetCount) {
    return;
  }
  // Against the target bin's lower bound, not its point: the lower half of the bin counts too.
  std::size_t s = 0;
  while (s < sourceCount && source.hi[s] < target.lo[t]) {
    ++s;
  }
  while (s < sourceCount && t < targetCount) {
    const double a = source.lo[s];
    const double b = source.hi[s];
    const double c = target.lo[t];
    const double d = target.hi[t];
    const double overlapLo = std::max(a, c);
    const double overlapHi = std::min(b, d);
    if (a <= b && c <= d && overlapLo <= overlapHi) {
      const double share = (overlapHi - overlapLo) / (b - a) * static_cast<double>(sourceIntensities[s]);
      if (isUsable(share)) {
        out[t] += static_cast<float>(share);
      }
    }
    if (d < b) {
      ++t;
    } else if (d > b) {
      ++s;
    } else {
      ++s;
      ++t;
    }
  }
}

}  // namespace tavri::ms::algorithms
