#include "tavri/ms/algorithms/InterpolatingRebinning.h"

namespace tavri::ms::algorithms {

std::vector<float> InterpolatingRebinning::rebin(const std::vector<double>& sourceAxis,
                                                 const std::vector<float>& sourceIntensities,
                                                 const std::vector<double>& targetAxis) const {
  checkSourceLength(sourceAxis, sourceIntensities);
  std::vector<float> out(targetAxis.size(), 0.0F);
  if (sourceAxis.empty()) {
    return out;
  }
  const double first = sourceAxis.front();
  const double last = sourceAxis.back();
  if (sourceAxis.size() == 1) {
    // No interval to interpolate over: only a target point on the source point gets its value.
    for (std::size_t q = 0; q < targetAxis.size(); ++q) {
      if (targetAxis[q] == first && isUsable(sourceIntensities[0])) {
        out[q] = sourceIntensities[0];
      }
    }
    return out;
  }
  std::size_t k = 0;  // bracket [k, k + 1]
  for (std::size_t q = 0; q < targetAxis.size(); ++q) {
    const double mz = targetAxis[q];
    if (mz < first) {
      continue;
    }
    if (mz > last) {
      break;
    }
    // The last source point below mz (the first one when mz is the first source point).
    while (k + 2 < sourceAxis.size() && sourceAxis[k + 1] < mz) {
      ++k;
    }
    const double x0 = sourceAxis[k];
    const double x1 = sourceAxis[k + 1];
    const double i0 = sourceIntensities[k];
    const double i1 = sourceIntensities[k + 1];
    const double value = (i1 - i0) / (x1 - x0) * (mz - x0) + i0;
    if (isUsable(value)) {
      out[q] = static_cast<float>(value);
    }
  }
  return out;
}

}  // namespace tavri::ms::algorithms
