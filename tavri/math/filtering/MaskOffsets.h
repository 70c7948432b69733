#pragma once

#include <cstddef>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::filtering {

/// Positions of the true elements of a structuring element, in mask order: the offsets, from
/// the first padded entry of an output's window, of the entries that take part.
inline std::vector<std::size_t> maskOffsets(const boost::numeric::ublas::vector<bool>& mask) {
  std::vector<std::size_t> offsets;
  for (std::size_t j = 0; j < mask.size(); ++j) {
    if (mask(j)) {
      offsets.push_back(j);
    }
  }
  return offsets;
}

/// The same for a matrix mask, scanned row by row, as offsets into a row-major padded image
/// of paddedColumns columns.
inline std::vector<std::size_t> maskOffsets(const boost::numeric::ublas::matrix<bool>& mask, std::size_t paddedColumns) {
  std::vector<std::size_t> offsets;
  for (std::size_t k = 0; k < mask.size1(); ++k) {
    for (std::size_t l = 0; l < mask.size2(); ++l) {
      if (mask(k, l)) {
        offsets.push_back(k * paddedColumns + l);
      }
    }
  }
  return offsets;
}

}  // namespace tavri::math::filtering
