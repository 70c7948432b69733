#pragma once

#include <cstdint>
#include <vector>

namespace tavri::ms::importer::dornet {

/// One spectrum as a spectra back end of a sequence reads it.
struct SpectrumData {
  /// The m/z values.
  std::vector<double> samplePositions;
  std::vector<float> intensities;
  /// The spot index read.
  std::uint64_t index = 0;
};

}  // namespace tavri::ms::importer::dornet
