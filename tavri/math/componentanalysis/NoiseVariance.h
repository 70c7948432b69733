#pragma once

#include <array>
#include <vector>

#include "tavri/math/SampleMatrix.h"

namespace tavri::math::componentanalysis {

/// Noise variance of the data (m bins × n spectra) for the penalty of AicPlsa: every spectrum
/// is compared with the mean of itself and its nearest spots (at most 8 within the radius,
/// Euclidean distance between the positions, one x, y, z per spectrum), and the result is the
/// median of the n·m squared differences. A spot without neighbours contributes zeros.
/// Throws InvalidParameterException for empty data, a position count other than n and a
/// radius that is not positive.
double estimateNoiseVariance(const SampleMatrix& data, const std::vector<std::array<double, 3>>& positions,
                             double radius);

}  // namespace tavri::math::componentanalysis
