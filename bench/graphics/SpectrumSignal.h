#pragma once

#include <boost/numeric/ublas/vector.hpp>
#include <cmath>
#include <cstddef>

namespace tavri::bench {

/// The benchmarks' spectrum of n samples over m/z 100..1000; reference/resolution_tree.py
/// computes the same values.
inline void spectrumSignal(std::size_t n, boost::numeric::ublas::vector<double>& mz,
                           boost::numeric::ublas::vector<double>& intensities) {
  mz.resize(n);
  intensities.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    mz[i] = 100.0 + t * (900.0 / static_cast<double>(n));
    intensities[i] = 1000.0 * std::abs(std::sin(t * 0.0137)) * (1.0 + 0.5 * std::sin(t * 0.000091)) +
                     static_cast<double>((i * 7919) % 101);
  }
}

}  // namespace tavri::bench
