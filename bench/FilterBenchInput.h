#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include <boost/numeric/ublas/vector.hpp>

// The benchmark spectrum: read from the raw little-endian doubles named by
// TAVRI_BENCH_SPECTRUM (written by bench/reference/filters.py, so that both time the same
// data), otherwise generated here with a fixed seed: a falling baseline, Gaussian peaks and
// noise over 10^5 bins.
inline boost::numeric::ublas::vector<double> filterBenchSpectrum() {
  constexpr std::size_t bins = 100000;
  boost::numeric::ublas::vector<double> spectrum(bins);
  if (const char* path = std::getenv("TAVRI_BENCH_SPECTRUM")) {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(spectrum.data().begin()), static_cast<std::streamsize>(bins * sizeof(double)));
    if (!in) {
      throw std::runtime_error(std::string("Cannot read 100000 doubles from ") + path);
    }
    return spectrum;
  }
  std::mt19937 engine(2017);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (std::size_t i = 0; i < bins; ++i) {
    spectrum(i) = 50.0 * std::exp(-static_cast<double>(i) / 30000.0) + 5.0 * unit(engine);
  }
  for (int peak = 0; peak < 400; ++peak) {
    const double centre = unit(engine) * bins;
    const double height = 20.0 + 500.0 * unit(engine);
    for (int d = -15; d <= 15; ++d) {
      const auto i = static_cast<std::ptrdiff_t>(centre) + d;
      if (i >= 0 && i < static_cast<std::ptrdiff_t>(bins)) {
        spectrum(i) += height * std::exp(-0.5 * (d * d) / 9.0);
      }
    }
  }
  return spectrum;
}

// Times the filter on fresh copies of the benchmark spectrum; items are samples.
template <typename Filter>
void filterBenchRun(benchmark::State& state, Filter& filter) {
  const auto spectrum = filterBenchSpectrum();
  boost::numeric::ublas::vector<double> signal(spectrum.size());
  for (auto _ : state) {
    signal = spectrum;
    filter.apply(signal);
    benchmark::DoNotOptimize(signal.data().begin());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * spectrum.size()));
}
