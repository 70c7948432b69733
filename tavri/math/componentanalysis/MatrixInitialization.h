#pragma once

#include <cstddef>
#include <utility>

#include "tavri/math/SampleMatrix.h"

namespace tavri::math::componentanalysis {

/// rows × columns matrix of RandomSource::next() values, filled column after column, top to
/// bottom within a column.
SampleMatrix randomMatrix(std::size_t rows, std::size_t columns);

/// rows × columns matrix of ones.
SampleMatrix onesMatrix(std::size_t rows, std::size_t columns);

/// Non-negative starting factors (W of m × k, H of k × n) from the thin SVD of X (NNDSVD);
/// every exact zero of both is replaced by the mean of X (NNDSVDa). Components beyond the
/// min(m, n) singular triplets, and components whose positive and negative parts both vanish,
/// consist of that mean alone. Throws TavriException when the decomposition fails and
/// std::bad_alloc when its workspace cannot be allocated, InvalidParameterException for an
/// empty X.
std::pair<SampleMatrix, SampleMatrix> svdInitialization(const SampleMatrix& data, std::size_t k);

}  // namespace tavri::math::componentanalysis
