#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/exporter/imzml/ExportSpectrum.h"

namespace tavri::ms::exporter::imzml {

/// What the imzML writers read: the spectra one by one, their positions and the acquisition
/// settings written into the document.
class Source {
public:
  virtual ~Source() = default;

  virtual std::uint64_t getSpectrumCount() const = 0;
  /// Spectrum number index, 0-based.
  virtual ExportSpectrum getSpectrum(std::uint64_t index) const = 0;
  /// True when all spectra share one m/z array (continuous mode), false when each has its own
  /// (processed mode).
  virtual bool isContinuous() const = 0;
  virtual std::string getSourceFileName() const = 0;
  /// Fourier-transform ion cyclotron resonance data; false for time-of-flight.
  virtual bool isFtIcr() const = 0;
  /// 0 positive, 1 negative, 2 not stated.
  virtual int getPolarity() const = 0;
  /// The raster scan pattern code, 0 to 6.
  virtual int getScanPattern() const = 0;
  virtual bool isCentroid() const = 0;
  /// Edge lengths of one pixel in micrometres, x and y first.
  virtual const std::vector<double>& getPixelSize() const = 0;
  /// Offset of the image in micrometres (x, y).
  virtual const math::HomogeneousPoint& getPositionOffset() const = 0;

protected:
  // Copies only through the concrete class: no slicing through the interface.
  Source() = default;
  Source(const Source&) = default;
  Source& operator=(const Source&) = default;
};

}  // namespace tavri::ms::exporter::imzml
