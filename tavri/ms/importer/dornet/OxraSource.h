#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tavri/Callback.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/ImportedSpectrum.h"
#include "tavri/ms/importer/SourceMassAxis.h"
#include "tavri/ms/importer/SpotId.h"
#include "tavri/ms/importer/dornet/OxraReader.h"
#include "tavri/ms/importer/dornet/SequenceSource.h"

namespace tavri::ms::importer::dornet {

/// The sequence source whose spectra are the raw spectra of the acquisition, read through the
/// outside reader library. The constructor assigns every spot of the data set to its area and
/// to the ROIs that contain it.
class OxraSource : public SequenceSource {
public:
  /// Reads the sequence file (its exceptions pass unchanged), opens the raw data set beside it
  /// and places the spots; spots that cannot be read or placed are warnings. A data set that
  /// cannot be opened reports the error "Unable to open raw data" and throws
  /// std::runtime_error "Unable to open raw data for " + path.
  OxraSource(const std::string& path, Callback& callback);
  ~OxraSource() override;

  std::uint64_t getNumberOfSpectra() const override;
  ImportedSpectrum getSpectrum(SpotId spot) const override;
  /// Assertion failure for a spectrum without values.
  SourceMassAxis getSpectrumMassRange(std::uint64_t index) const override;
  /// Compares the first spectrum with the last and the middle one only.
  bool hasCommonMassAxis() const override;
  void accept(SourceVisitor& visitor) const override;
  TransformMatrix getSpotTransform(RasterId raster) const override;

  /// Processed instead of raw spectra; recorded as "Peakora processing" "on" or "off".
  void setUseProcessed(bool on);
  bool getUseProcessed() const { return useProcessed_; }

private:
  void placeSpots(Callback& callback);

  bool useProcessed_ = false;
  // The reader keeps a read position and buffers behind const reads of the source.
  mutable OxraReader reader_;
  std::map<std::int64_t, TransformMatrix> spotTransforms_;
};

}  // namespace tavri::ms::importer::dornet
