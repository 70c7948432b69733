#pragma once

#include <array>
#include <vector>

namespace tavri::ms::images {

/// Step lookup table from an intensity byte to a colour: a byte takes the colour of the entry
/// with the smallest key not below it, so the entries are not interpolated.
class ColorMap {
public:
  using Color = std::array<unsigned char, 3>;  ///< red, green, blue

  /// Adds the entry; each fraction (0 to 1) becomes the integer part of fraction × 255.
  /// A key already present is refused with std::runtime_error "The element <key> already exists.".
  void addColor(unsigned char key, double red, double green, double blue);

  /// Colour of the entry with the smallest key not below the value; std::runtime_error
  /// "There is no color for intensity: <value>" when every key lies below it.
  const Color& getColor(unsigned char value) const;

private:
  struct Entry {
    unsigned char key;
    Color color;
  };
  std::vector<Entry> entries_;  ///< ascending keys
};

}  // namespace tavri::ms::images
