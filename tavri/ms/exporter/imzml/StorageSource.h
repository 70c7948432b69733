#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/exporter/imzml/Source.h"

namespace tavri::ms {
class IStorage;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::exporter::imzml {

/// Serves the spectra of a list of spots of a project, restricted to m/z intervals, optionally
/// normalised and optionally reduced to one centroid per interval. Positions, the exported m/z
/// axis and the settings are fixed at construction; each spectrum costs one read of the project.
///
/// Pixel positions: the world coordinates of the chosen registration go through the inverse of
/// the pixel-to-world transform of the first spot's raster; the smallest x becomes column 1 and
/// the largest y row 1. Positions within 1e-6 of a whole number are taken as that number, so
/// that the rounding of the inverse never costs the truncating writers a row or column.
class StorageSource : public Source {
public:
  /// Refuses an empty spot list and a project without a registration (TavriException) before
  /// anything is read. Storage errors and "Cannot calculate inverse matrix." pass through.
  StorageSource(const std::shared_ptr<IStorage>& storage, const std::vector<std::uint64_t>& spots,
                const MzRange::Range& intervals, const std::shared_ptr<Normalization>& normalization);

  /// With centroid intervals every interval becomes one point (unless the spectra are peaks).
  void setCentroidIntervals(bool centroidIntervals) { centroidIntervals_ = centroidIntervals; }

  std::uint64_t getSpectrumCount() const override { return spots_.size(); }
  ExportSpectrum getSpectrum(std::uint64_t index) const override;
  /// False on a "Square" axis (zeros are dropped) and whenever centroid intervals reduce the
  /// spectra: each spectrum then has m/z values of its own.
  bool isContinuous() const override;
  std::string getSourceFileName() const override;
  bool isFtIcr() const override { return squareAxis_; }
  int getPolarity() const override { return polarity_; }
  int getScanPattern() const override { return 0; }
  bool isCentroid() const override { return peakData_ || centroidIntervals_; }
  const std::vector<double>& getPixelSize() const override { return pixelSize_; }
  const math::HomogeneousPoint& getPositionOffset() const override { return positionOffset_; }

  /// The mass-axis values inside the intervals, interval after interval.
  const std::vector<double>& getExportedMassAxis() const { return mzAxis_; }
  /// Points per spectrum at most: the exported axis length, or with centroid reduction the
  /// number of index ranges that hold a sample.
  std::uint64_t getMaximalValueCount() const;

private:
  bool reducesToCentroids() const { return centroidIntervals_ && !peakData_; }

  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::vector<double> normalizationFactors_;
  std::vector<double> mzAxis_;
  std::vector<MassIndexRange> indexRanges_;
  std::vector<std::uint64_t> spots_;
  std::vector<math::HomogeneousPoint> pixelPositions_;
  std::vector<math::HomogeneousPoint> worldPositions_;
  std::vector<double> pixelSize_;
  math::HomogeneousPoint positionOffset_;
  int polarity_ = 2;
  bool squareAxis_ = false;
  bool peakData_ = false;
  bool centroidIntervals_ = false;
};

}  // namespace tavri::ms::exporter::imzml
