#include "tavri/ms/algorithms/NearestRebinning.h"

#include <algorithm>
#include <cmath>

namespace tavri::ms::algorithms {

std::vector<float> NearestRebinning::rebin(const std::vector<double>& sourceAxis,
                                           const std::vector<float>& sourceIntensities,
                                           const std::vector<double>& targetAxis) const {
  checkSourceLength(sourceAxis, sourceIntensities);
  std::vector<float> out(targetAxis.size(), 0.0F);
  if (sourceAxis.empty() || targetAxis.empty()) {
    return out;
  }
  // Start at the last target point below the first source point.
  std::size_t t = static_cast<std::size_t>(
      std::lower_bound(targetAxis.begin(), targetAxis.end(), sourceAxis.front()) - targetAxis.begin());
  if (t > 0) {
    --t;
  }
  std::size_t s = 0;
  if (targetAxis.front() > sourceAxis.front()) {
    while (s < sourceAxis.size() && sourceAxis[s] < targetAxis.front()) {
      ++s;
    }
  }
  const std::size_t last = targetAxis.size() - 1;
  for (; s < sourceAxis.size(); ++s) {
    const double intensity = sourceIntensities[s];
    if (!isUsable(intensity)) {
      continue;
    }
    const double mz = sourceAxis[s];
    // Strictly nearer only: a tie keeps the lower target point. Past the last target point
    // the rest goes to that point rather than being dropped.
    while (t < last && std::abs(targetAxis[t] - mz) > std::abs(targetAxis[t + 1] - mz)) {
      ++t;
    }
    out[t] += sourceIntensities[s];
  }
  return out;
}

}  // namespace tavri::ms::algorithms
