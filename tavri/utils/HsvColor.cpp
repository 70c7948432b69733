/*
 * Derives display colours: colorFromName hashes a name to a hue, nextHexColor steps the hue on,
 * and toHexColor converts the result to red, green and blue text.
 */
#include "tavri/utils/HsvColor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tavri::utils {
namespace {

// The hash-range combination of Boost.Hash as of the 1.6x series, fixed here so that colours
// stay the same whatever Boost version the program is built with.
std::uint64_t hsvColorNameHash(const std::string& text) {
  constexpr std::uint64_t m = 0xC6A4A7935BD1E995ULL;
  std::uint64_t h = 0;
  for (char c : text) {
    // Sign extension makes the result the same whether plain char is signed or not: byte 0xE9
    // enters as -23.
    std::uint64_t k = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(c)));
    k *= m;
    k ^= k >> 47;
    k *= m;
    h ^= k;
    h *= m;
    h += 0xE6546B64ULL;
  }
  return h;
}

}  // namespace

HsvColor colorFromName(const std::string& name) {
  HsvColor color;
  color.hue = static_cast<double>(hsvColorNameHash(name) % 360);
  color.saturation = 1.0;
  color.value = 1.0;
  return color;
}

std::string toHexColor(const HsvColor& color) {
  const double s = color.saturation;
  const double v = color.value;
  double r = v, g = v, b = v;
  if (s != 0.0) {
    // The hue circle falls into six sectors of 60 degrees; 360 counts as 0. With full saturation
    // and value, hue 90 gives sector 1 and f 0.5, so q is 0.5 and the text #7FFF00.
    const double e = (color.hue >= 360.0 ? 0.0 : color.hue) / 60.0;
    const int sector = static_cast<int>(e);
    const double f = e - sector;
    const double p = (1.0 - s) * v;
    const double q = (1.0 - s * f) * v;
    const double t = (1.0 - (1.0 - f) * s) * v;
    switch (sector) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  // Seven characters and the terminating null.
  char text[8];
  std::snprintf(text, sizeof(text), "#%02X%02X%02X", static_cast<unsigned>(static_cast<int>(r * 255.0)) & 0xFFu,
                static_cast<unsigned>(static_cast<int>(g * 255.0)) & 0xFFu,
                static_cast<unsigned>(static_cast<int>(b * 255.0)) & 0xFFu);
  return text;
}

std::string nextHexColor(HsvColor& color) {
  // Wraps past a full turn: hue 200 becomes about 62.49.
  color.hue = std::fmod(color.hue + 222.49223595, 360.0);
  return toHexColor(color);
}

}  // namespace tavri::utils
