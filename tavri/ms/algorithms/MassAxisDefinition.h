#pragma once

#include <cstdint>
#include <vector>

#include "tavri/ms/algorithms/MassAxisType.h"

namespace tavri::ms::algorithms {

/// The description of a mass axis to rebin onto: first and last m/z, number of points and
/// spacing law. A value type; setters store without checks, validate() checks the whole.
class MassAxisDefinition {
public:
  /// 0 to 0 m/z, no points, CONSTANT.
  MassAxisDefinition() = default;

  double getMinMz() const { return minMz_; }
  double getMaxMz() const { return maxMz_; }
  std::uint64_t getDataPoints() const { return dataPoints_; }
  MassAxisType getType() const { return type_; }

  void setMinMz(double minMz) { minMz_ = minMz; }
  void setMaxMz(double maxMz) { maxMz_ = maxMz; }
  void setDataPoints(std::uint64_t dataPoints) { dataPoints_ = dataPoints; }
  void setType(MassAxisType type) { type_ = type; }

  /// Throws std::runtime_error "Invalid mass duvex, since minMz (<min>) greater than maxMz
  /// (<max>)." or "There are no datapoints.".
  void validate() const;

  /// The m/z values: empty when minMz > maxMz or there are no points; the single value minMz
  /// when minMz = maxMz; otherwise dataPoints values by the type's law, the last one exactly
  /// maxMz. InvalidParameterException for a type outside the enumeration and for a SQUARE
  /// axis that does not start above 0 (no reciprocal).
  std::vector<double> generateAxis() const;

private:
  double minMz_ = 0.0;
  double maxMz_ = 0.0;
  std::uint64_t dataPoints_ = 0;
  MassAxisType type_ = CONSTANT;
};

}  // namespace tavri::ms::algorithms
