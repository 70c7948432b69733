#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/SampleMatrix.h"

// Small labelled data sets built in code, shared by the classification tests.
namespace tavri::math::classification::testdata {

using Vector = boost::numeric::ublas::vector<double>;

inline Vector vectorOf(std::initializer_list<double> values) {
  Vector v(values.size());
  std::copy(values.begin(), values.end(), v.begin());
  return v;
}

/// One inner list per sample (column).
inline SampleMatrix columnsOf(std::initializer_list<std::initializer_list<double>> columns) {
  const std::size_t rows = columns.size() == 0 ? 0 : columns.begin()->size();
  SampleMatrix m(rows, columns.size());
  std::size_t j = 0;
  for (const auto& column : columns) {
    std::size_t i = 0;
    for (double value : column) m(i++, j) = value;
    ++j;
  }
  return m;
}

inline Vector column(const SampleMatrix& m, std::size_t j) {
  Vector v(m.size1());
  for (std::size_t i = 0; i < m.size1(); ++i) v[i] = m(i, j);
  return v;
}

inline Vector constantPriors(std::size_t n, double value = 0.5) { return Vector(n, value); }

struct LabelledSamples {
  SampleMatrix samples;
  std::vector<std::uint64_t> groups;
};

/// perGroup normally distributed samples around each centre (one centre per group, in group
/// order, each of d features), drawn from a fixed seed; the samples of a group are contiguous.
inline LabelledSamples gaussianBlobs(const std::vector<std::vector<double>>& centres, std::size_t perGroup,
                                     double spread, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::normal_distribution<double> noise(0.0, spread);
  const std::size_t d = centres.front().size();
  LabelledSamples result{SampleMatrix(d, centres.size() * perGroup), {}};
  for (std::size_t g = 0; g < centres.size(); ++g) {
    for (std::size_t s = 0; s < perGroup; ++s) {
      const std::size_t j = g * perGroup + s;
      for (std::size_t i = 0; i < d; ++i) result.samples(i, j) = centres[g][i] + noise(generator);
      result.groups.push_back(g);
    }
  }
  return result;
}

}  // namespace tavri::math::classification::testdata
