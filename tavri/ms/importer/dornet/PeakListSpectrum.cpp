/*
 * Loads one row of the spectra table into plain fields and fetches its peak and checksum blobs
 * later, each with its own query. read must run first because it stores the id that the blob
 * queries select by. The blobs arrive as raw bytes and are then copied into doubles for the masses
 * or floats for the intensities; the checksum stays as bytes.
 */
#include "tavri/ms/importer/dornet/PeakListSpectrum.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "tavri/ms/importer/dornet/CppSQLite3DB.h"

namespace tavri::ms::importer::dornet {

namespace {

// Callers pass the field's current value as nullValue, so a NULL column leaves the field
// unchanged.
std::string peakListSpectrumText(const CppSQLite3Query& query, int i, const std::string& nullValue) {
  const char* text = query.columnText(i);
  return text != nullptr ? text : nullValue;
}

// The blob as values of type T (the file's little-endian form is this processor's own).
template <typename T>
std::vector<T> peakListSpectrumValues(const std::vector<unsigned char>& bytes) {
  // A blob of 20 bytes gives 5 floats but is refused for doubles, since 20 is not a multiple of 8.
  if (bytes.size() % sizeof(T) != 0) {
    std::cout << "Blob length not a multiple of expected-type size." << std::endl;
    return {};
  }
  std::vector<T> values(bytes.size() / sizeof(T));
  // Copying avoids reading T from a byte buffer that may not be aligned for it. An empty blob is
  // skipped because the pointers may then be null.
  if (!bytes.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

}  // namespace

void PeakListSpectrum::read(CppSQLite3DB& db, std::int32_t rowId) {
  id = rowId;
  char sql[1024];
  std::snprintf(sql, sizeof sql,
                "SELECT Chip, SpotName, RegionNumber, XIndexPos, YIndexPos, AcquisitionKey, ParentMass, DateTime, "
                "CalibrationDateTime, MotorPositionX, MotorPositionY, NumSummations, LaserPower, LaserRepRate, "
                "NumPeaks, BC from Spectra where id = %d",
                rowId);
  for (auto query = db.runQuery(sql); !query.atEnd(); query.advance()) {
    // The numbers 0 to 15 follow the column order of the SELECT above, so a column added or moved
    // there must be changed here as well.
    chip = query.columnInt(0, chip);
    spotName = peakListSpectrumText(query, 1, spotName);
    regionNumber = query.columnInt(2, regionNumber);
    xIndexPos = query.columnInt(3, xIndexPos);
    yIndexPos = query.columnInt(4, yIndexPos);
    acquisitionKey = query.columnInt(5, acquisitionKey);
    parentMass = query.columnDouble(6, parentMass);
    dateTime = peakListSpectrumText(query, 7, dateTime);
    calibrationDateTime = peakListSpectrumText(query, 8, calibrationDateTime);
    motorPositionX = query.columnDouble(9, motorPositionX);
    motorPositionY = query.columnDouble(10, motorPositionY);
    numSummations = query.columnInt(11, numSummations);
    laserPower = query.columnDouble(12, laserPower);
    laserRepRate = query.columnDouble(13, laserRepRate);
    numPeaks = query.columnInt(14, numPeaks);
    bc = peakListSpectrumText(query, 15, bc);
  }
}

// The column name is pasted into the SQL text, so callers pass fixed names that fit the 128-byte
// buffer.
bool PeakListSpectrum::readBlob(CppSQLite3DB& db, const char* column, std::vector<unsigned char>& bytes) const {
  char sql[128];
  std::snprintf(sql, sizeof sql, "SELECT %s from Spectra where id = %d", column, id);
  const auto query = db.runQuery(sql);
  if (query.atEnd()) return false;
  int length = 0;
  const unsigned char* data = query.columnBlob(0, length);
  // A null pointer or a length of 0 makes an empty range and so clears bytes. The data is copied
  // while the query still exists.
  bytes.assign(data, data + (data != nullptr && length > 0 ? length : 0));
  return true;
}

std::vector<double> PeakListSpectrum::getPeakMasses(CppSQLite3DB& db) const {
  std::vector<unsigned char> bytes;
  if (!readBlob(db, "PeakMzValues", bytes)) return {};
  return peakListSpectrumValues<double>(bytes);
}

std::vector<float> PeakListSpectrum::getPeakIntensities(CppSQLite3DB& db) const {
  std::vector<unsigned char> bytes;
  if (!readBlob(db, "PeakIntensityValues", bytes)) return {};
  return peakListSpectrumValues<float>(bytes);
}

std::vector<unsigned char> PeakListSpectrum::getChecksum(CppSQLite3DB& db) const {
  std::vector<unsigned char> bytes;
  // Without a row, bytes is still empty, so the return value is not needed.
  readBlob(db, "BH", bytes);
  return bytes;
}

}  // namespace tavri::ms::importer::dornet
