#pragma once

#include <string>

namespace tavri::utils {

struct HsvColor {
  double hue = 0.0;         ///< degrees, 0 up to but not including 360
  double saturation = 0.0;  ///< 0 to 1
  double value = 0.0;       ///< 0 to 1
};

/// A fully saturated, bright colour whose hue is a stable hash of the name.
HsvColor colorFromName(const std::string& name);
/// "#RRGGBB" in upper-case hexadecimal.
std::string toHexColor(const HsvColor& color);
/// Turns the hue by a fixed golden-angle-like step (kept in the caller's colour) and returns
/// the new colour's text.
std::string nextHexColor(HsvColor& color);

}  // namespace tavri::utils
