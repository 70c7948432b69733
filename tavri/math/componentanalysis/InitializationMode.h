#pragma once

#include <cstdint>

namespace tavri::math::componentanalysis {

/// How the iterative factorisations choose their starting factors. Stored as a 32-bit
/// integer; other values make factorize return false.
enum InitializationMode : std::int32_t {
  RANDOM_INITIALIZATION = 0,  ///< random loadings, ones or random scores
  SVD_INITIALIZATION = 1      ///< NNDSVD with zeros filled by the data mean
};

}  // namespace tavri::math::componentanalysis
