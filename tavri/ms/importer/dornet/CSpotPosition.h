#pragma once

#include <cstdint>

namespace tavri::ms::importer::dornet {

/// A spot of a reduced-spectra file: its grid position and measurement-area number (always 0
/// for the spots of a ".dat" file, whose spot names carry no area).
class CSpotPosition {
public:
  CSpotPosition() = default;
  CSpotPosition(std::int32_t x, std::int32_t y, std::int32_t area) : x(x), y(y), area(area) {}
  CSpotPosition(const CSpotPosition&) = default;
  CSpotPosition& operator=(const CSpotPosition&) = default;
  virtual ~CSpotPosition() = default;

  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t area = 0;
};

}  // namespace tavri::ms::importer::dornet
