#include "tavri/math/tests/FalseDiscoveryRate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace tavri::math::tests {

std::vector<double> adjustPValuesBenjaminiHochberg(std::vector<double> pValues) {
  const std::size_t n = pValues.size();
  if (n < 2) return pValues;
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // NaN last: a comparison with NaN alone would break the sort's ordering.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const double pa = pValues[a];
    const double pb = pValues[b];
    if (std::isnan(pb)) return !std::isnan(pa);
    return pa < pb;
  });
  const double count = static_cast<double>(n);
  std::vector<double> adjusted(n);
  double next = pValues[order[n - 1]];
  adjusted[order[n - 1]] = next;
  for (std::size_t rank = n - 1; rank >= 1; --rank) {
    const std::size_t position = order[rank - 1];
    // std::min keeps the scaled value where the next larger one is NaN.
    next = std::min(count * pValues[position] / static_cast<double>(rank), next);
    adjusted[position] = next;
  }
  return adjusted;
}

}  // namespace tavri::math::tests
