/*
 * Builds the starting factors W and H for the iterative factorisations, either from random numbers
 * or from a singular value decomposition of the data. On the SVD path the first component comes
 * from the magnitudes of the leading singular vectors. Later ones are split by sign with
 * nndsvdSplit, and the stronger half is scaled by nndsvdScaled. A last pass replaces zeros by the
 * data mean, because a multiplicative update can never move an element away from 0.
 */
#include "tavri/math/componentanalysis/MatrixInitialization.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/DenseMatrix.h"
#include "tavri/math/componentanalysis/FactorizationSteps.h"
#include "tavri/math/componentanalysis/RandomSource.h"

namespace tavri::math::componentanalysis {

namespace {

// The positive part (elements > 0) and the magnitudes of the rest, with their Euclidean norms.
struct NndsvdParts {
  std::vector<double> positive, negative;
  double positiveNorm = 0.0, negativeNorm = 0.0;
};

// Both parts keep the full length, with 0 where an element belongs to the other part, so positions
// still match the rows or columns of X. For (3, 0, -4) the parts are (3, 0, 0) with norm 3 and (0,
// 0, 4) with norm 4.
template <typename Values>
NndsvdParts nndsvdSplit(const Values& values) {
  NndsvdParts parts;
  parts.positive.reserve(values.size());
  parts.negative.reserve(values.size());
  for (double value : values) {
    parts.positive.push_back(value > 0.0 ? value : 0.0);
    parts.negative.push_back(value > 0.0 ? 0.0 : -value);
  }
  for (double value : parts.positive) parts.positiveNorm += value * value;
  for (double value : parts.negative) parts.negativeNorm += value * value;
  parts.positiveNorm = std::sqrt(parts.positiveNorm);
  parts.negativeNorm = std::sqrt(parts.negativeNorm);
  return parts;
}

// scale * part / norm; a part of norm 0 is all zero and stays so.
double nndsvdScaled(double value, double scale, double norm) { return norm > 0.0 ? scale * value / norm : 0.0; }

}  // namespace

SampleMatrix randomMatrix(std::size_t rows, std::size_t columns) {
  SampleMatrix matrix(rows, columns);
  for (double& element : matrix.data()) element = static_cast<double>(RandomSource::next());
  return matrix;
}

SampleMatrix onesMatrix(std::size_t rows, std::size_t columns) {
  return SampleMatrix(boost::numeric::ublas::scalar_matrix<double>(rows, columns, 1.0));
}

std::pair<SampleMatrix, SampleMatrix> svdInitialization(const SampleMatrix& data, std::size_t k) {
  requireNonEmptyData(data);
  const std::size_t m = data.size1();
  const std::size_t n = data.size2();
  double sum = 0.0;
  for (double value : data.data()) sum += value;

  const std::size_t r = std::min(m, n);
  // The decomposition may overwrite its input, so it works on a copy and the caller's data stay
  // intact.
  SampleMatrix a = data;
  boost::numeric::ublas::vector<double> sigma(r);
  SampleMatrix u(m, r), vt(r, n);
  checkSvdStatus(svd('S', a, sigma, u, vt));

  SampleMatrix w = boost::numeric::ublas::zero_matrix<double>(m, k);
  SampleMatrix h = boost::numeric::ublas::zero_matrix<double>(k, n);
  // Components beyond the r singular triplets stay zero and get the mean below.
  const std::size_t triplets = std::min(k, r);
  if (triplets > 0) {
    const double scale = std::sqrt(sigma[0]);
    // For non-negative X the leading singular vectors can be chosen without mixed signs, so taking
    // magnitudes mainly removes a shared minus sign.
    for (std::size_t i = 0; i < m; ++i) w(i, 0) = scale * std::abs(u(i, 0));
    for (std::size_t j = 0; j < n; ++j) h(0, j) = scale * std::abs(vt(0, j));
  }
  for (std::size_t c = 1; c < triplets; ++c) {
    const NndsvdParts x = nndsvdSplit(boost::numeric::ublas::column(u, c));
    const NndsvdParts y = nndsvdSplit(boost::numeric::ublas::row(vt, c));
    // Parts are compared in pairs of equal sign, since positive times positive and negative times
    // negative both contribute non-negative values to the product of u and v. A tie goes to the
    // positive pair.
    const double positiveProduct = x.positiveNorm * y.positiveNorm;
    const double negativeProduct = x.negativeNorm * y.negativeNorm;
    const bool positive = positiveProduct >= negativeProduct;
    const double product = positive ? positiveProduct : negativeProduct;
    const std::vector<double>& xPart = positive ? x.positive : x.negative;
    const std::vector<double>& yPart = positive ? y.positive : y.negative;
    const double xNorm = positive ? x.positiveNorm : x.negativeNorm;
    const double yNorm = positive ? y.positiveNorm : y.negativeNorm;
    // The root shares the weight evenly between W and H. With product 0.5 and sigma 8 the scale is
    // 2, so the column and the row each get norm 2 and their outer product has norm 4 = 0.5 * 8.
    const double scale = std::sqrt(product * sigma[c]);
    for (std::size_t i = 0; i < m; ++i) w(i, c) = nndsvdScaled(xPart[i], scale, xNorm);
    for (std::size_t j = 0; j < n; ++j) h(c, j) = nndsvdScaled(yPart[j], scale, yNorm);
  }

  if (k > 0) {
    // When X is entirely 0 the mean is 0 too, and the factors remain zero.
    const double mean = sum / (static_cast<double>(m) * static_cast<double>(n));
    for (double& element : w.data()) {
      if (element == 0.0) element = mean;
    }
    for (double& element : h.data()) {
      if (element == 0.0) element = mean;
    }
  }
  return {std::move(w), std::move(h)};
}

}  // namespace tavri::math::componentanalysis
