#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/ms/importer/dornet/ReaderParameters.h"

namespace XOVA::MALDIImg {

/// Spot-indexed access to the raw data set open in the outside reader library.
class ISpectraAccess {
public:
  virtual ~ISpectraAccess() = default;
  virtual void getParameters(tavri::ms::importer::dornet::ReaderParameters& parameters) const = 0;
  virtual std::uint64_t getSpotCount() const = 0;
  /// Empty for an index out of range.
  virtual std::string getSpotName(std::uint64_t index) const = 0;
  /// False when the spectrum cannot be read; the outputs then stay as they were.
  virtual bool readSpectrum(std::uint64_t index, std::vector<double>& masses, std::vector<double>& intensities,
                            bool compact) = 0;
  /// x and y of the parsed spot name, -1 when it does not parse.
  virtual int getSpotX(std::uint64_t index) const = 0;
  virtual int getSpotY(std::uint64_t index) const = 0;
  /// Area, x and y from a spot name "R<area>X<x>Y<y>", optionally after "0_"; all three -1
  /// when the name does not have that form or the index is out of range.
  virtual void parseSpotName(std::uint64_t index, int& area, int& x, int& y) const = 0;
  virtual int getCountA() const = 0;
  virtual int getCountB() const = 0;
  virtual void getCounts(int& a, int& b) const = 0;
};

}  // namespace XOVA::MALDIImg
