#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/ImportedSpectrum.h"
#include "tavri/ms/importer/SourceMassAxis.h"
#include "tavri/ms/importer/SpotId.h"
#include "tavri/ms/importer/dornet/DatFile.h"
#include "tavri/ms/importer/dornet/SequenceSource.h"

namespace tavri::ms::importer::dornet {

/// The sequence source whose spectra come from the reduced-spectra file (".dat") beside the
/// sequence file. The constructor places every spot in the areas and ROIs whose pixel
/// outlines hold it.
class DatSource : public SequenceSource {
public:
  /// Reads the sequence (its exceptions pass unchanged) and the ".dat". Throws
  /// std::runtime_error after reporting the error: "Unable to open dat file for " + path for a
  /// file that cannot be opened, "Measurement areas A and B intersect, unable to use .dat
  /// file" for the first two overlapping areas. Spots outside every region are warnings.
  DatSource(const std::string& path, Callback& callback);
  ~DatSource() override;

  std::uint64_t getNumberOfSpectra() const override { return datFile_.getNumberOfSpectra(); }
  /// Empty values for a spectrum that cannot be read; the spot is filled all the same.
  ImportedSpectrum getSpectrum(SpotId spot) const override;
  /// Assertion failure for a spectrum without values.
  SourceMassAxis getSpectrumMassRange(std::uint64_t index) const override;
  /// Fixed-length spectra share the file's linear axis; peak lists share none.
  bool hasCommonMassAxis() const override;
  void accept(SourceVisitor& visitor) const override;
  TransformMatrix getSpotTransform(RasterId raster) const override;

private:
  void checkAreasApart(Callback& callback) const;
  void placeSpots(Callback& callback);

  // The file keeps a read position behind const reads of the source.
  mutable DatFile datFile_;
  std::map<RasterId, TransformMatrix> spotTransforms_;
  // The area number of every spot; a spot in no area has 0.
  std::vector<RasterId> spotAreas_;
};

}  // namespace tavri::ms::importer::dornet
