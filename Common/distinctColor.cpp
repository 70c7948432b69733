/*
 * Steps round the hue circle from red and returns the first hue far enough from the taken ones,
 * remembering the best so far as a fallback.
 */
#include "Common/distinctColor.h"

#include <algorithm>
#include <cmath>

QColor distinctColor(const std::vector<QColor>& taken) {
  constexpr double goldenStep = 0.618033988749895;  // each new hue lands in the widest gap left
  constexpr double closest = 1.0 / 12;              // 30 degrees
  constexpr int candidates = 64;
  QColor best;
  double bestDistance = -1;
  double hue = 0;
  for (int k = 0; k < candidates; ++k, hue = std::fmod(hue + goldenStep, 1.0)) {
    // Half the circle is the greatest distance two hues can have.
    double nearest = 0.5;
    for (const QColor& colour : taken) {
      if (!colour.isValid() || colour.hsvSaturationF() < 0.2 || colour.valueF() < 0.2) continue;
      const double distance = std::abs(hue - colour.hsvHueF());
      // Hue wraps round: 0.95 and 0.05 are 0.1 apart, not 0.9.
      nearest = std::min(nearest, std::min(distance, 1 - distance));
    }
    const QColor candidate = QColor::fromHsvF(hue, 1, 1);
    if (nearest >= closest) return candidate;
    if (nearest > bestDistance) {
      bestDistance = nearest;
      best = candidate;
    }
  }
  return best;
}
