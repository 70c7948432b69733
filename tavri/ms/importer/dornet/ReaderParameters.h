#pragma once

#include <cstdint>

namespace tavri::ms::importer::dornet {

/// The reading parameters of the raw reader library, copied as a whole between the layers.
struct ReaderParameters {
  /// Processed instead of raw spectra.
  bool useProcessed = false;
  /// Passed to the library as mode 2 when set, else 0.
  bool alternateMode = false;
  /// Spectra are read with exactly pointCount points.
  bool fixedPointCount = false;
  std::int32_t pointCount = 5000;
  /// Both 0: each spectrum's own range.
  double massLow = 0.0;
  double massHigh = 0.0;
  /// Passed to the library unchanged.
  double libraryFactor = 0.97;
  bool libraryFlag = true;
};

}  // namespace tavri::ms::importer::dornet
