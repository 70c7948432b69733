/*
 * Converts matrix sizes to the 32-bit integers of BLAS and LAPACK, throwing where a plain cast
 * would change the value. leadingDimension() uses the same check for every count but 0.
 */
#include "tavri/math/BlasIndex.h"

#include <cblas.h>
#include <lapacke.h>

#include <limits>
#include <string>
#include <type_traits>

#include "tavri/InvalidParameterException.h"

namespace tavri::math {

// The range check below tests against int, so a build with 64-bit BLAS integers has to stop here.
static_assert(std::is_same_v<blasint, int> && std::is_same_v<lapack_int, int>,
              "BLAS and LAPACK are expected with 32-bit integers");

int toBlasIndex(std::size_t value) {
  if (value > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw InvalidParameterException("Matrix size " + std::to_string(value) +
                                    " exceeds the 32-bit range of BLAS and LAPACK.");
  }
  return static_cast<int>(value);
}

int leadingDimension(std::size_t rows) { return rows == 0 ? 1 : toBlasIndex(rows); }

}  // namespace tavri::math
