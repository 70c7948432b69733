#pragma once

#include <cstdint>
#include <vector>

#include "tavri/ms/importer/dornet/CSpotPosition.h"

namespace tavri::ms::importer::dornet {

/// One spectrum of a reduced-spectra file as CSpectraCache::readSpectrum fills it: the spot to
/// read is the input, intensities (and, for peak lists, m/z values) and the file's linear axis
/// bounds are the output.
class CSpectrum {
public:
  /// Copies the intensities out; the m/z values too when there are as many as intensities,
  /// otherwise the linear axis massAt(0), massAt(1), ... stored as float.
  void getData(std::vector<float>& intensities, std::vector<float>& mzValues) const;
  /// firstMz + (lastMz - firstMz) i / n over n intensities, so lastMz itself is never reached;
  /// 0 without intensities.
  double massAt(std::uint64_t i) const;

  std::vector<float> intensities;
  /// Empty for fixed-length spectra.
  std::vector<float> mzValues;
  double firstMz = 0.0;
  double lastMz = 0.0;
  CSpotPosition position;
};

}  // namespace tavri::ms::importer::dornet
