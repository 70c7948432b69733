/*
 * Finds out which grid positions hold a spectrum and serves them by running number. Opening probes
 * each position within the cache's bounds and records the hits; later calls look the position up
 * in that list, so open must have succeeded before spectra can be read.
 */
#include "tavri/ms/importer/dornet/DatFile.h"

#include <cstdio>
#include <filesystem>

#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer::dornet {

bool DatFile::open(const std::string& sequencePath) {
  auto local = std::filesystem::path(utils::utf8ToLocal8Bit(sequencePath));
  local.replace_extension(".dat");
  // Spots of an earlier file are dropped first, so a failed open leaves none to read.
  spots_.clear();
  if (!cache_.open(local.string(), sequencePath)) return false;
  datPath_ = utils::local8BitToUtf8(local.string());
  bounds_ = cache_.getBounds();
  CSpectrum probe;
  // The counters are 64 bits wide, so stepping past a bound at the largest 32-bit value does not
  // overflow.
  for (std::int64_t x = bounds_.firstX; x <= bounds_.lastX; ++x) {
    for (std::int64_t y = bounds_.firstY; y <= bounds_.lastY; ++y) {
      probe.position = CSpotPosition(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0);
      if (cache_.hasSpectrum(probe)) spots_.push_back(probe.position);
    }
  }
  return true;
}

SpectrumData DatFile::getSpectrum(SpotId spot) {
  SpectrumData data;
  data.index = spot;
  if (spot >= spots_.size()) return data;
  CSpectrum spectrum;
  spectrum.position = spots_[spot];
  if (!cache_.readSpectrum(spectrum)) return data;
  std::vector<float> mzValues;
  spectrum.getData(data.intensities, mzValues);
  data.samplePositions.assign(mzValues.begin(), mzValues.end());
  return data;
}

SpotInfo DatFile::getSpotInfo(SpotId spot) const {
  SpotInfo info;
  if (spot >= spots_.size()) {
    info.x = info.y = info.area = 0;
    return info;
  }
  const auto& position = spots_[spot];
  char name[64];
  // Area 0, x 12 and y 7 give "0_R00X012Y007".
  std::snprintf(name, sizeof name, "0_R%02uX%03uY%03u", static_cast<unsigned>(position.area),
                static_cast<unsigned>(position.x), static_cast<unsigned>(position.y));
  info.x = position.x;
  info.y = position.y;
  info.area = position.area;
  info.name = name;
  return info;
}

}  // namespace tavri::ms::importer::dornet
