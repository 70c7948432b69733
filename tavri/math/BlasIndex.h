#pragma once

#include <cstddef>

namespace tavri::math {

/// A matrix size as the 32-bit integer that BLAS and LAPACK take; InvalidParameterException
/// when it does not fit.
int toBlasIndex(std::size_t value);

/// Leading dimension for a matrix of that many rows: BLAS and LAPACK refuse 0 even for
/// empty matrices.
int leadingDimension(std::size_t rows);

}  // namespace tavri::math
