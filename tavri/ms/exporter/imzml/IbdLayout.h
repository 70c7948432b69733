#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/exporter/imzml/ExternalArray.h"

namespace tavri::ms::exporter::imzml {

/// What the binary data file holds and where: the document refers to it. Entry i of each list
/// belongs to spectrum i; in continuous mode there is one m/z array for all.
struct IbdLayout {
  /// The UUID in the byte order of its text form.
  std::array<std::uint8_t, 16> identifier{};
  std::vector<ExternalArray> mzArrays;
  std::vector<ExternalArray> intensityArrays;
  std::vector<math::HomogeneousPoint> pixelPositions;
  std::vector<math::HomogeneousPoint> worldPositions;
  std::vector<std::string> spotIds;
  /// MD5 of the whole file; empty when the writing stopped early.
  std::vector<unsigned char> digest;
};

}  // namespace tavri::ms::exporter::imzml
