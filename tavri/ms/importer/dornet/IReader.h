#pragma once

#include <cstdint>
#include <string>

#include "tavri/ms/importer/dornet/SpectrumData.h"
#include "tavri/ms/importer/dornet/SpotInfo.h"

namespace tavri::ms::importer::dornet {

/// The raw data set of a sequence as the sequence source reads it: open, count spots, read one
/// spectrum, describe one spot, get and set the reading parameters. Setters answer whether the
/// library took the parameters.
class IReader {
public:
  virtual ~IReader() = default;
  /// Opens the data set of the sequence file at path; false when it cannot be opened.
  virtual bool open(const std::string& path) = 0;
  virtual std::uint64_t getNumberOfSpectra() = 0;
  /// Empty vectors when the spectrum cannot be read.
  virtual SpectrumData readSpectrum(std::uint64_t index) = 0;
  /// Empty for an index out of range.
  virtual std::string getSpotName(std::uint64_t index) = 0;
  virtual SpotInfo getSpotInfo(std::uint64_t index) = 0;
  virtual bool setPointCount(int count) = 0;
  virtual bool clearPointCount() = 0;
  /// -1 unless a point count is fixed.
  virtual int getPointCount() = 0;
  virtual double getMassLow() = 0;
  virtual bool setMassLow(double mass) = 0;
  virtual double getMassHigh() = 0;
  virtual bool setMassHigh(double mass) = 0;
  virtual bool getUseProcessed() = 0;
  virtual bool setUseProcessed(bool on) = 0;
  virtual bool getAlternateMode() = 0;
  virtual bool setAlternateMode(bool on) = 0;
  virtual std::string getDataSetPath() = 0;
};

}  // namespace tavri::ms::importer::dornet
