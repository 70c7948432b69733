#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavri::ms::importer::dornet {

class CppSQLite3DB;

/// One row of table "Spectra" of a peak-list database. The peaks are read on demand, one
/// query each; NULL columns keep their defaults.
class PeakListSpectrum {
public:
  /// Fills the row of the id (the last of several rows wins; no row leaves the defaults).
  /// A table without one of the columns throws CppSQLite3Exception.
  void read(CppSQLite3DB& db, std::int32_t rowId);

  /// "PeakMzValues" as little-endian doubles; empty without a row, and empty with the line
  /// "Blob length not a multiple of expected-type size." on standard output for a blob whose
  /// length is not a multiple of 8.
  std::vector<double> getPeakMasses(CppSQLite3DB& db) const;
  /// "PeakIntensityValues" as little-endian floats, likewise (multiples of 4).
  std::vector<float> getPeakIntensities(CppSQLite3DB& db) const;
  /// The "BH" blob as it is.
  std::vector<unsigned char> getChecksum(CppSQLite3DB& db) const;

  std::int32_t id = 0;
  std::int32_t chip = 0;
  std::string spotName = "unspecified";
  std::int32_t regionNumber = -1;
  std::int32_t xIndexPos = -1;
  std::int32_t yIndexPos = -1;
  std::int32_t acquisitionKey = -1;
  double parentMass = 0.0;
  std::string dateTime = "unspecified";
  std::string calibrationDateTime = "unspecified";
  double motorPositionX = 0.0;
  double motorPositionY = 0.0;
  std::int32_t numSummations = -1;
  double laserPower = 0.0;
  double laserRepRate = 0.0;
  std::int32_t numPeaks = -1;
  std::string bc = "unspecified";

private:
  /// Column 0 of the first row of the column's query as bytes; false without a row.
  bool readBlob(CppSQLite3DB& db, const char* column, std::vector<unsigned char>& bytes) const;
};

}  // namespace tavri::ms::importer::dornet
