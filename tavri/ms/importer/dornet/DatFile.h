#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/ms/importer/SpotId.h"
#include "tavri/ms/importer/dornet/CSpectraCache.h"
#include "tavri/ms/importer/dornet/CSpotPosition.h"
#include "tavri/ms/importer/dornet/SpectrumData.h"
#include "tavri/ms/importer/dornet/SpotInfo.h"

namespace tavri::ms::importer::dornet {

/// The reduced-spectra file beside a sequence file: numbers the spots that hold a spectrum
/// column by column (x outer, y inner) from SpotId 0 and reads them by SpotId.
class DatFile {
public:
  /// Opens the ".dat" beside the sequence file (UTF-8 path); false when it cannot be opened or
  /// is invalid. The sequence file's errors propagate.
  bool open(const std::string& sequencePath);

  std::uint64_t getNumberOfSpectra() const { return spots_.size(); }
  /// The spectrum with its m/z values (the file's linear axis for fixed-length spectra); empty
  /// for an unknown SpotId or a spectrum that cannot be read. Never throws for bad data.
  SpectrumData getSpectrum(SpotId spot);
  /// Position and name "0_R<area:02>X<x:03>Y<y:03>"; zeros and no name for an unknown SpotId.
  SpotInfo getSpotInfo(SpotId spot) const;
  /// Zero points per spectrum: the file holds peak lists.
  std::int32_t getPointsPerSpectrum() const { return bounds_.pointsPerSpectrum; }
  const std::string& getDatPath() const { return datPath_; }

private:
  CSpectraCache cache_;
  std::string datPath_;
  CSpectraCache::Bounds bounds_;
  // Indexed by SpotId: the ids run without gaps.
  std::vector<CSpotPosition> spots_;
};

}  // namespace tavri::ms::importer::dornet
