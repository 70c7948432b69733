/*
 * Serves the peak lists of a database that lies beside the sequence file, and computes one mass
 * axis for the whole data set. The constructor finds and opens the database, places the spots,
 * writes the metadata and then scans the spectra for the lowest and highest m/z. Later reads go to
 * database_ by index, and getSpectrum adds the transform of the row's area from spotTransforms_,
 * which the placement filled.
 */
#include "tavri/ms/importer/dornet/SQLiteSource.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "tavri/ms/importer/MassAxesIterator.h"
#include "tavri/ms/importer/SourceVisitor.h"
#include "tavri/ms/importer/scanMassAxes.h"
#include "tavri/ms/importer/SourceVisitor.h"
#include "tavri/ms/importer/dornet/makeImportedSpectrum.h"
#include "tavri/ms/importer/dornet/spectrumMassRange.h"
#include "tavri/ms/importer/dornet/truncateToInteger.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer::dornet {

namespace {

const char* const kSQLiteSourceAdvice =
    "If this is an FT-ICR data set, generate its peak list with the FT-MS control software of the "
    "instrument.";

}  // namespace

std::string SQLiteSource::databasePath(const std::string& path) {
  // The sequence file's name with ".d" in place of its three-letter extension.
  return path.substr(0, path.size() >= 4 ? path.size() - 4 : 0) + ".d/peaks.sqlite";
}

SQLiteSource::SQLiteSource(const std::string& path, Callback& callback) : SequenceSource(path) {
  callback.status(0, 0, "Reading " + path);
  const auto database = databasePath(path);
  std::error_code error;
  // With the error code a failed check does not throw but returns false, and is reported as a
  // missing file.
  if (!std::filesystem::exists(utils::utf8ToLocal8Bit(database), error)) {
    callback.error("The file " + database + " does not exist for this dataset.\n\n" + kSQLiteSourceAdvice);
    throw std::runtime_error("Unable to open peaks.sqlite for" + path);
  }
  // A database can exist and still be refused, for example for its schema version or a checksum
  // that does not match, so this case has its own message.
  if (!database_.open(database)) {
    callback.error(std::string("Unable to open peaks.sqlite\n\n") + kSQLiteSourceAdvice);
    throw std::runtime_error("Unable to open peaks.sqlite for" + path);
  }
  placeSpots(callback);
  writeProperties();

  const auto count = database_.getNumberOfSpectra();
  char status[128];
  std::snprintf(status, sizeof status, "Checking all %llu spectra for detecting mass axis.",
                static_cast<unsigned long long>(count));
  callback.status(0, 0, status);
  // The iterator receives this object while its constructor is still running, so database_ must be
  // open and the spots placed by now. massAxis_ is not yet filled at this point.
  MassAxesIterator axes(*this);
  const auto summary = scanMassAxes(axes);
  massAxis_.minMz = summary.lowestMz;
  massAxis_.maxMz = summary.highestMz;
  massAxis_.type = algorithms::SQUARE;
  // The point count follows from the peak width estimate in the properties. A lowest m/z of 0 or
  // below with a higher highest one throws InvalidParameterException, which leaves this
  // constructor.
  massAxis_.dataPoints = database_.countSquareAxisPoints(summary.lowestMz, summary.highestMz);
  callback.finished();
}

SQLiteSource::~SQLiteSource() = default;

void SQLiteSource::placeSpots(Callback& callback) {
  // The placement uses the same 0-based index as getSpectrum, so a spot id and a database index
  // mean the same row.
  placeSpotsByArea(
      database_.getNumberOfSpectra(), [this](std::uint64_t i) { return database_.getSpotInfo(i); }, spotTransforms_,
      callback);
}

void SQLiteSource::writeProperties() {
  metaInformation_.setPath("Source/");
  metaInformation_["Name"] = "SQLiteSource";
  metaInformation_["Description"] = "Dornet peak list data (.sqlite)";
  metaInformation_.setValue("Number of spectra in dataset", std::to_string(database_.getNumberOfSpectra()));
  const auto& p = database_.getProperties();
  // The entries up to leaveGroup belong to this group, which keeps the acquisition's "Description"
  // apart from the source's own one above.
  metaInformation_.enterGroup("SQLite");
  metaInformation_["SchemaType"] = p.schemaType + " " + std::to_string(p.schemaVersionMajor) + "." +
                                   std::to_string(p.schemaVersionMinor);
  metaInformation_["Acquisition Software"] =
      p.acquisitionSoftware + " " + p.acquisitionSoftwareVersion + " from " + p.acquisitionSoftwareVendor;
  metaInformation_["Instrument Vendor"] = p.instrumentVendor;
  metaInformation_["Instrument Familiy"] = p.instrumentFamily;
  metaInformation_["Instrument Source Type"] = p.instrumentSourceType;
  metaInformation_["Instrument Serial"] = p.instrumentSerialNumber;
  metaInformation_["Acquisition time"] = p.acquisitionDateTime;
  metaInformation_["Experiment name"] = p.experimentName;
  metaInformation_["Operator"] = p.operatorName;
  metaInformation_["Description"] = p.description;
  metaInformation_["RunId"] = p.runId;
  metaInformation_["TargetId"] = p.targetId;
  metaInformation_["Peak Width Estimate"] = formatFixed(p.peakWidthEstimateValue);
  metaInformation_.leaveGroup();
}

// For an index beyond the rows the area is -1, and the call throws std::out_of_range unless that
// area has a transform.
ImportedSpectrum SQLiteSource::getSpectrum(SpotId spot) const {
  const auto info = database_.getSpotInfo(spot);
  const auto area = static_cast<RasterId>(static_cast<std::int64_t>(info.area));
  return makeImportedSpectrum(database_.getSpectrum(spot), info, area, getSpotTransform(area));
}

SourceMassAxis SQLiteSource::getSpectrumMassRange(std::uint64_t index) const {
  // Masses and intensities are both read, so a row whose two lists differ in length counts as one
  // without values.
  return spectrumMassRange(database_.getSpectrum(index).samplePositions);
}

void SQLiteSource::accept(SourceVisitor& visitor) const { visitor.visit(*this); }

TransformMatrix SQLiteSource::getSpotTransform(RasterId raster) const {
  const auto found = spotTransforms_.find(static_cast<std::int64_t>(raster));
  // Areas get their entry during the placement in the constructor; a raster without one is an
  // error, not an identity transform.
  if (found == spotTransforms_.end()) throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

}  // namespace tavri::ms::importer::dornet
