/*
 * Decides which of three spacing laws a set of mass values follows: generates one candidate axis
 * per law from the same first value, last value and point count, then compares each with the
 * sorted input at a single middle index.
 */
#include "tavri/ms/algorithms/detectMassAxisType.h"

#include <algorithm>
#include <cmath>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/algorithms/MassAxisDefinition.h"

namespace tavri::ms::algorithms {

MassAxisType detectMassAxisType(std::vector<double> axis) {
  if (axis.empty()) {
    return CONSTANT;
  }
  // Has to run before the sort, because a NaN breaks the ordering std::sort relies on.
  if (!std::all_of(axis.begin(), axis.end(), [](double mz) { return std::isfinite(mz); })) {
    throw InvalidParameterException("A mass axis value is not finite.");
  }
  std::sort(axis.begin(), axis.end());
  if (axis.front() == axis.back()) {
    return CONSTANT;
  }
  MassAxisDefinition definition;
  definition.setMinMz(axis.front());
  definition.setMaxMz(axis.back());
  definition.setDataPoints(axis.size());
  // With 5 values the probe is index 2; with 2 values it is index 1, the last one.
  const std::size_t probe = axis.size() / 2;

  MassAxisType best = CONSTANT;
  definition.setType(CONSTANT);
  double distance = std::abs(definition.generateAxis()[probe] - axis[probe]);
  definition.setType(LINEAR);
  const double linear = std::abs(definition.generateAxis()[probe] - axis[probe]);
  if (distance > linear) {
    best = LINEAR;
    distance = linear;
  }
  if (axis.front() > 0.0) {
    definition.setType(SQUARE);
    if (distance > std::abs(definition.generateAxis()[probe] - axis[probe])) {
      best = SQUARE;
    }
  }
  return best;
}

}  // namespace tavri::ms::algorithms
