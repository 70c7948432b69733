/*
 * Opens a peak-list database, keeps the rows that have peaks in memory and reads their peaks from
 * the file on request. open loads the properties first, since both the version check and the row
 * checksums need them, then the rows, and finally verifies a random sample. getSpectrum and
 * getSpotInfo share the index into spectra_, which is not the row id.
 */
#include "tavri/ms/importer/dornet/PeakListDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <numeric>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/importer/dornet/CppSQLite3Exception.h"
#include "tavri/ms/importer/dornet/peakListChecksum.h"

namespace tavri::ms::importer::dornet {

bool PeakListDatabase::open(const std::string& path) {
  // Results of an earlier open are dropped first, while path_ keeps the last path that opened
  // successfully.
  spectra_.clear();
  properties_ = PeakListProperties();
  verifiedCount_ = 0;
  try {
    db_.openDatabase(path);
  } catch (const CppSQLite3Exception&) {
    return false;
  }
  if (!db_.hasTable("Properties")) return false;
  auto properties = db_.runQuery("SELECT * FROM Properties");
  properties_.read(properties);
  properties.release();

  if (!db_.hasTable("Spectra")) return false;
  const int count = db_.queryInteger("SELECT COUNT(*) from Spectra", 0);
  // A negative count would turn into a huge size in the cast, hence the lower bound of 0.
  spectra_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int id = 1; id <= count; ++id) {
    PeakListSpectrum spectrum;
    spectrum.read(db_, id);
    // An id without a row keeps numPeaks at -1 and is left out like a row with 0 peaks. If only
    // ids 1 and 3 have peaks, index 1 is id 3.
    if (spectrum.numPeaks > 0) spectra_.push_back(std::move(spectrum));
  }

  // Version 1.1 is refused and 1.2 passes. Without version rows the defaults of -1 give -1.1,
  // which is refused too.
  if (properties_.schemaVersionMajor + 0.1 * properties_.schemaVersionMinor < 1.2) return false;

  // Only a sample is checked, so that a large file opens in bounded time.
  std::vector<std::size_t> order(spectra_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Shuffles from the back: position i - 1 is swapped with one from 0 to i - 1, so the first
  // entries of order become the sample without repeating a row.
  for (std::size_t i = order.size(); i > 1; --i) {
    std::swap(order[i - 1], order[static_cast<std::size_t>(std::rand()) % i]);
  }
  const auto checked = std::min<std::uint64_t>(order.size(), kMaxVerifiedSpectra);
  for (std::uint64_t i = 0; i < checked; ++i) {
    // Counted before the check, so a row that fails is included.
    ++verifiedCount_;
    if (!verifySpectrum(spectra_[order[i]])) return false;
  }
  path_ = path;
  return true;
}

// Recomputes the checksum from the spot name, the intensity bytes, the acquisition time and the
// row id, and compares it with the stored one. Needs properties_ to be read already.
bool PeakListDatabase::verifySpectrum(const PeakListSpectrum& spectrum) {
  const auto intensities = spectrum.getPeakIntensities(db_);
  const auto expected = peakListChecksum(spectrum.spotName, reinterpret_cast<const unsigned char*>(intensities.data()),
                                         static_cast<std::uint32_t>(intensities.size() * sizeof(float)),
                                         properties_.acquisitionDateTime, spectrum.id);
  return spectrum.getChecksum(db_) == expected;
}

SpectrumData PeakListDatabase::getSpectrum(std::uint64_t index) {
  SpectrumData data;
  data.index = index;
  if (index >= spectra_.size()) return data;
  auto masses = spectra_[index].getPeakMasses(db_);
  auto intensities = spectra_[index].getPeakIntensities(db_);
  if (masses.size() != intensities.size()) {
    // Unpaired peaks would be read past the shorter list downstream. A refused blob has had
    // its line already.
    if (!masses.empty() && !intensities.empty()) std::cout << "Peak m/z and intensity counts differ." << std::endl;
    return data;
  }
  data.samplePositions = std::move(masses);
  data.intensities = std::move(intensities);
  return data;
}

SpotInfo PeakListDatabase::getSpotInfo(std::uint64_t index) const {
  SpotInfo info;
  if (index >= spectra_.size()) return info;
  const auto& spectrum = spectra_[index];
  info.x = spectrum.xIndexPos;
  info.y = spectrum.yIndexPos;
  info.area = spectrum.regionNumber;
  info.name = spectrum.spotName;
  return info;
}

std::uint64_t PeakListDatabase::countSquareAxisPoints(double lowestMz, double highestMz) const {
  // Written as a negation so that a NaN bound also ends here.
  if (!(lowestMz < highestMz)) return 1;
  // From 0 or below the steps w m² never reach a positive end.
  if (!(lowestMz > 0.0)) throw InvalidParameterException("A square mass axis needs m/z values above 0.");
  // A width of 0, the default without a property row, would leave mz in place and run the loop to
  // its cap.
  const double width = std::max(properties_.peakWidthEstimateValue, 1e-9);
  double mz = lowestMz;
  std::uint64_t count = 1;
  // From 100 to 102 with a width of 0.0001, mz goes to 101 and then to 102.0201, which gives 3
  // points.
  while (mz < highestMz && count < kMaxSquareAxisPoints) {
    ++count;
    mz += width * mz * mz;
  }
  return count;
}

}  // namespace tavri::ms::importer::dornet
