#pragma once

#include <boost/numeric/ublas/vector.hpp>
#include <cmath>
#include <cstddef>

namespace tavri::bench {

/// The benchmarks' spectrum of n samples over m/z 100..1000, shaped like a profile mass
/// spectrum: a noisy baseline and a peak (about 12 samples wide) every 997 samples, of heights
/// between 200 and 1000. reference/resolution_tree.py computes the same values.
inline void spectrumSignal(std::size_t n, boost::numeric::ublas::vector<double>& mz,
                           boost::numeric::ublas::vector<double>& intensities) {
  mz.resize(n);
  intensities.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    const std::size_t k = i / 997;
    const double d = static_cast<double>(i % 997) - 498.0;
    const double height = 200.0 + static_cast<double>((k * 389) % 800);
    mz[i] = 100.0 + t * (900.0 / static_cast<double>(n));
    intensities[i] = 20.0 + static_cast<double>((i * 7919) % 101) / 10.0 + height * std::exp(-d * d / 50.0);
  }
}

}  // namespace tavri::bench
