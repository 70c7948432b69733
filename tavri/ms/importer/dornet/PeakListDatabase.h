#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/ms/importer/dornet/CppSQLite3DB.h"
#include "tavri/ms/importer/dornet/PeakListProperties.h"
#include "tavri/ms/importer/dornet/PeakListSpectrum.h"
#include "tavri/ms/importer/dornet/SpectrumData.h"
#include "tavri/ms/importer/dornet/SpotInfo.h"

namespace tavri::ms::importer::dornet {

/// A peak-list database ("peaks.sqlite"): one row per spectrum with its peaks as blobs and a
/// table of acquisition properties. Spectra are served by their 0-based index among the rows
/// with peaks, in id order. Only read.
class PeakListDatabase {
public:
  /// The most points countSquareAxisPoints gives.
  static constexpr std::uint64_t kMaxSquareAxisPoints = 10000000;
  /// How many rows, at most, are checked on opening.
  static constexpr std::uint64_t kMaxVerifiedSpectra = 100;

  /// False when the file is no database SQLite can open, a table is missing, the schema
  /// version is below 1.2 or a checked row does not verify (up to 100 rows, in random order).
  /// Errors of the open database (a malformed file, a missing column) throw
  /// CppSQLite3Exception. The connection stays open either way, until destruction.
  bool open(const std::string& path);

  std::uint64_t getNumberOfSpectra() const { return spectra_.size(); }
  /// Empty for an index beyond the rows, a blob of the wrong length or m/z and intensity
  /// blobs of different counts.
  SpectrumData getSpectrum(std::uint64_t index);
  /// Position and area from the row, its spot name; -1s and no name beyond the rows.
  SpotInfo getSpotInfo(std::uint64_t index) const;
  /// Points of a square axis from lowest to highest m/z: from the lowest on, each next point
  /// lies w m² further (w the peak width estimate, at least 1e-9), up to the first that
  /// reaches the highest. InvalidParameterException for a lowest m/z of 0 or below when the
  /// range is not empty; capped at kMaxSquareAxisPoints.
  std::uint64_t countSquareAxisPoints(double lowestMz, double highestMz) const;

  const PeakListProperties& getProperties() const { return properties_; }
  /// The path of the last successful open; empty before.
  const std::string& getPath() const { return path_; }
  /// How many rows the last open checked.
  std::uint64_t getVerifiedCount() const { return verifiedCount_; }

private:
  bool verifySpectrum(const PeakListSpectrum& spectrum);

  CppSQLite3DB db_;
  PeakListProperties properties_;
  std::vector<PeakListSpectrum> spectra_;
  std::string path_;
  std::uint64_t verifiedCount_ = 0;
};

}  // namespace tavri::ms::importer::dornet
