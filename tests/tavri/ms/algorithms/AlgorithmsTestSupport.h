/*
 * Converts between standard vectors and uBLAS vectors, so that spectra can be written as brace
 * lists and results compared element by element, and builds random axes and intensities that a
 * seed makes repeatable.
 */
#pragma once

#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>


// Small builders shared by the spectra algorithm tests.
namespace tavri::ms::algorithms::test {

inline boost::numeric::ublas::vector<double> spectrum(const std::vector<double>& values) {
  boost::numeric::ublas::vector<double> out(values.size());
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

inline std::vector<double> toStd(const boost::numeric::ublas::vector<double>& values) {
  return std::vector<double>(values.begin(), values.end());
}

// An ascending axis of count values from first, with random steps between the two widths.
inline std::vector<double> randomAxis(std::uint32_t seed, double first, std::size_t count, double minStep,
                                      double maxStep) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> step(minStep, maxStep);
  // The first value is in place before the loop runs, so a count of 0 gives one value, just as a
  // count of 1 does.
  std::vector<double> axis{first};
  while (axis.size() < count) {
    axis.push_back(axis.back() + step(engine));
  }
  return axis;
}

inline std::vector<float> randomIntensities(std::uint32_t seed, std::size_t count, float low, float high) {
  // Each call seeds an engine of its own, so the values depend on the arguments and not on earlier
  // calls.
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> value(low, high);
  std::vector<float> out(count);
  for (float& v : out) {
    v = value(engine);
  }
  return out;
}

}  // namespace tavri::ms::algorithms::test
