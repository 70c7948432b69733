#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tavri/Callback.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/ImportedSpectrum.h"
#include "tavri/ms/importer/SourceMassAxis.h"
#include "tavri/ms/importer/SpotId.h"
#include "tavri/ms/importer/dornet/PeakListDatabase.h"
#include "tavri/ms/importer/dornet/SequenceSource.h"

namespace tavri::ms::importer::dornet {

/// The sequence source whose spectra are the peak lists of "<stem>.d/peaks.sqlite" beside the
/// sequence file. Each row names its area; ROIs take the spots their world outlines hold. The
/// mass axis is a square axis over the range of all peaks.
class SQLiteSource : public SequenceSource {
public:
  /// Reads the sequence (its exceptions pass unchanged) and the database. A missing or refused
  /// database is reported and throws std::runtime_error "Unable to open peaks.sqlite for" +
  /// path; errors of the open database pass as CppSQLite3Exception.
  SQLiteSource(const std::string& path, Callback& callback);
  ~SQLiteSource() override;

  /// The database beside the sequence file at path.
  static std::string databasePath(const std::string& path);

  std::uint64_t getNumberOfSpectra() const override { return database_.getNumberOfSpectra(); }
  ImportedSpectrum getSpectrum(SpotId spot) const override;
  /// Assertion failure for a spectrum without values.
  SourceMassAxis getSpectrumMassRange(std::uint64_t index) const override;
  bool hasCommonMassAxis() const override { return false; }
  SourceMassAxis getMassAxisDefinition() const override { return massAxis_; }
  /// Peak lists.
  int getSpectraType() const override { return 0; }
  void accept(SourceVisitor& visitor) const override;
  TransformMatrix getSpotTransform(RasterId raster) const override;

private:
  void placeSpots(Callback& callback);
  void writeProperties();

  // The connection runs queries behind const reads of the source.
  mutable PeakListDatabase database_;
  std::map<std::int64_t, TransformMatrix> spotTransforms_;
  SourceMassAxis massAxis_;
};

}  // namespace tavri::ms::importer::dornet
