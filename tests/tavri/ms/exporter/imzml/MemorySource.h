/*
 * Serves the exporter's Source interface from public members, so a test can set any combination of
 * spectra and settings without a project file. The getters read the members at the time of the
 * call, so later changes count. Nothing checks the members against each other: continuous stays as
 * set even when the spectra have different m/z values.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/exporter/imzml/Source.h"

namespace tavri::ms::exporter::imzml::test {

/// A source over spectra held in memory, settings as the test sets them.
class MemorySource : public Source {
public:
  std::vector<ExportSpectrum> spectra;
  bool continuous = true;
  std::string sourceFileName = "/data/projects/run.h5";
  bool ftIcr = false;
  int polarity = 2;
  int scanPattern = 0;
  bool centroid = false;
  std::vector<double> pixelSize{20, 30, 1};
  math::HomogeneousPoint positionOffset = math::homogeneousPoint(0, 0, 0);

  // Declared because the other constructor suppresses the implicit one; it starts without spectra.
  MemorySource() = default;
  /// Spectrum k of count: values m/z 100 + j and intensity k × 1000 + j, at pixel (k + 1, 1).
  MemorySource(std::size_t count, std::size_t values) {
    for (std::size_t k = 0; k < count; ++k) {
      ExportSpectrum spectrum;
      for (std::size_t j = 0; j < values; ++j) {
        spectrum.mzValues.push_back(100.0 + static_cast<double>(j));
        // Unique to spectrum and value as long as there are at most 1,000 values: value 2 of
        // spectrum 3 is 3002.
        spectrum.intensities.push_back(static_cast<float>(k * 1000 + j));
      }
      spectrum.pixelPosition = math::homogeneousPoint(static_cast<double>(k + 1), 1, 0);
      spectrum.worldPosition = math::homogeneousPoint(12.5 + static_cast<double>(k), -3.25, 0);
      // Starts at 10, so an id cannot be mistaken for the index.
      spectrum.spotId = std::to_string(k + 10);
      spectra.push_back(std::move(spectrum));
    }
  }

  std::uint64_t getSpectrumCount() const override { return spectra.size(); }
  ExportSpectrum getSpectrum(std::uint64_t index) const override { return spectra.at(index); }
  bool isContinuous() const override { return continuous; }
  std::string getSourceFileName() const override { return sourceFileName; }
  bool isFtIcr() const override { return ftIcr; }
  int getPolarity() const override { return polarity; }
  int getScanPattern() const override { return scanPattern; }
  bool isCentroid() const override { return centroid; }
  const std::vector<double>& getPixelSize() const override { return pixelSize; }
  const math::HomogeneousPoint& getPositionOffset() const override { return positionOffset; }
};

}  // namespace tavri::ms::exporter::imzml::test
