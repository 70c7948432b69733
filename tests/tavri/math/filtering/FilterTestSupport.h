#pragma once

#include <omp.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <initializer_list>
#include <random>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

// Small builders and comparisons shared by the filter and morphology tests.
namespace tavri::math::filtering::test {

template <typename T = double>
boost::numeric::ublas::vector<T> makeVector(std::initializer_list<T> values) {
  boost::numeric::ublas::vector<T> out(values.size());
  std::size_t i = 0;
  for (const T& value : values) {
    out(i++) = value;
  }
  return out;
}

template <typename T = double>
boost::numeric::ublas::matrix<T> makeMatrix(std::initializer_list<std::initializer_list<T>> rows) {
  const std::size_t columns = rows.size() == 0 ? 0 : rows.begin()->size();
  boost::numeric::ublas::matrix<T> out(rows.size(), columns);
  std::size_t i = 0;
  for (const auto& row : rows) {
    std::size_t j = 0;
    for (const T& value : row) {
      out(i, j++) = value;
    }
    ++i;
  }
  return out;
}

inline std::vector<double> toStd(const boost::numeric::ublas::vector<double>& v) {
  return std::vector<double>(v.begin(), v.end());
}

inline std::vector<std::vector<double>> toStd(const boost::numeric::ublas::matrix<double>& m) {
  std::vector<std::vector<double>> out(m.size1(), std::vector<double>(m.size2()));
  for (std::size_t i = 0; i < m.size1(); ++i) {
    for (std::size_t j = 0; j < m.size2(); ++j) {
      out[i][j] = m(i, j);
    }
  }
  return out;
}

// Values from a few levels only, so that windows hold ties (and, with zeroSigns, zeros of
// both signs) as well as distinct values.
inline boost::numeric::ublas::vector<double> randomVector(std::size_t n, std::uint32_t seed, bool fewLevels = false) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-10.0, 10.0);
  std::uniform_int_distribution<int> level(-3, 3);
  boost::numeric::ublas::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (fewLevels) {
      const int l = level(engine);
      out(i) = l == 0 ? ((engine() & 1U) != 0 ? -0.0 : 0.0) : static_cast<double>(l);
    } else {
      out(i) = uniform(engine);
    }
  }
  return out;
}

inline boost::numeric::ublas::matrix<double> randomMatrix(std::size_t rows, std::size_t columns, std::uint32_t seed,
                                                         bool fewLevels = false) {
  const auto flat = randomVector(rows * columns, seed, fewLevels);
  boost::numeric::ublas::matrix<double> out(rows, columns);
  std::copy(flat.begin(), flat.end(), out.data().begin());
  return out;
}

template <typename T>
boost::numeric::ublas::vector<T> randomMask(std::size_t n, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  boost::numeric::ublas::vector<T> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    if constexpr (std::is_same_v<T, bool>) {
      out(i) = (engine() % 3) != 0;
    } else {
      out(i) = uniform(engine);
    }
  }
  return out;
}

template <typename T>
boost::numeric::ublas::matrix<T> randomMatrixMask(std::size_t rows, std::size_t columns, std::uint32_t seed) {
  const auto flat = randomMask<T>(rows * columns, seed);
  boost::numeric::ublas::matrix<T> out(rows, columns);
  std::copy(flat.begin(), flat.end(), out.data().begin());
  return out;
}

// True when both hold the same bit patterns (distinguishes -0 from 0, equates equal NaNs).
inline bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Runs the action once on one OpenMP thread and once on all processors; checks that the
// process-wide thread count is left as it was.
template <typename Result>
std::pair<Result, Result> runOnOneAndAllThreads(const std::function<Result()>& action, bool& countKept) {
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  Result single = action();
  countKept = omp_get_max_threads() == 1;
  omp_set_num_threads(omp_get_num_procs());
  Result all = action();
  countKept = countKept && omp_get_max_threads() == omp_get_num_procs();
  omp_set_num_threads(before);
  return {single, all};
}

// Textbook median: full sort, the middle value or the mean of the two middle values.
inline double sortedMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace tavri::math::filtering::test
