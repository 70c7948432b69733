#include "tavri/ms/algorithms/Rebinning.h"

#include <cmath>
#include <string>

#include "tavri/InvalidParameterException.h"

namespace tavri::ms::algorithms {

void Rebinning::checkSourceLength(const std::vector<double>& sourceAxis,
                                  const std::vector<float>& sourceIntensities) {
  if (sourceAxis.size() != sourceIntensities.size()) {
    throw InvalidParameterException("Cannot rebin " + std::to_string(sourceIntensities.size()) +
                                    " intensities over a mass axis of " + std::to_string(sourceAxis.size()) +
                                    " values.");
  }
}

bool Rebinning::isUsable(double value) { return std::isnormal(value); }

}  // namespace tavri::ms::algorithms
