#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/SampleMatrix.h"

namespace tavri::test {

/// A dense matrix (any uBLAS layout and element type) written row by row.
template <typename Matrix>
Matrix matrixFromRows(std::initializer_list<std::initializer_list<double>> rows) {
  Matrix matrix(rows.size(), rows.size() == 0 ? 0 : rows.begin()->size());
  std::size_t i = 0;
  for (const auto& row : rows) {
    std::size_t j = 0;
    for (double value : row) matrix(i, j++) = static_cast<typename Matrix::value_type>(value);
    ++i;
  }
  return matrix;
}

/// A column-major double matrix written row by row.
inline math::SampleMatrix samplesFromRows(std::initializer_list<std::initializer_list<double>> rows) {
  return matrixFromRows<math::SampleMatrix>(rows);
}

/// Same shape and every element within the tolerance; 0 asks for equal elements.
template <typename Actual, typename Expected>
void expectMatrixNear(const Actual& actual, const Expected& expected, double tolerance = 0.0) {
  ASSERT_EQ(actual.size1(), expected.size1());
  ASSERT_EQ(actual.size2(), expected.size2());
  for (std::size_t i = 0; i < actual.size1(); ++i) {
    for (std::size_t j = 0; j < actual.size2(); ++j) {
      EXPECT_NEAR(actual(i, j), expected(i, j), tolerance) << "element (" << i << ", " << j << ")";
    }
  }
}

}  // namespace tavri::test
