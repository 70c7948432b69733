/*
 * Supplies the defaults for rebinning onto a prepared target: the target merely refers to the
 * axis, and the four-argument rebin takes the axis out again and calls the three-argument one.
 */
#include "tavri/ms/algorithms/Rebinning.h"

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

std::unique_ptr<Rebinning::Target> Rebinning::prepareTarget(const std::vector<double>& targetAxis) const {
  return std::make_unique<Target>(targetAxis);
}

void Rebinning::rebin(const std::vector<double>& sourceAxis, const std::vector<float>& sourceIntensities,
                      const Target& target, std::vector<float>& out) const {
  // Dispatches to the subclass. One whose three-argument rebin calls this overload must override
  // this overload as well, or the two call each other without end.
  out = rebin(sourceAxis, sourceIntensities, target.getAxis());
}

}  // namespace tavri::ms::algorithms
