/*
 * Times PCA and NMF on matrices of uniform random numbers. Each benchmark builds its data before
 * the timed loop and factorizes once per repetition with a new object; the three repetitions feed
 * the minimum. Fixed seeds give the repetitions the same input, so their times differ only by the
 * run itself.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/math/componentanalysis/NMF.h"
#include "tavri/math/componentanalysis/Pca.h"
#include "tavri/math/componentanalysis/RandomSource.h"

// Compare with bench/reference/component_analysis.py at the same OMP_NUM_THREADS and
// OPENBLAS_NUM_THREADS; both give the best of three runs (the "_min" line here).
namespace {

// Receives one time per repetition, three here; an empty vector would have no smallest element to
// dereference.
double componentBenchMin(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// bins × spectra, uniform in [0, 1).
tavri::math::SampleMatrix componentBenchData(std::size_t bins, std::size_t spectra) {
  std::mt19937 generator(42);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  tavri::math::SampleMatrix matrix(bins, spectra);
  for (double& element : matrix.data()) element = value(generator);
  return matrix;
}

// 500 bins × 100,000 spectra, 10 components.
void BM_Pca(benchmark::State& state) {
  // 500 × 100,000 doubles take 400 MB, allocated and filled before the clock starts.
  const auto data = componentBenchData(500, 100000);
  tavri::NoCallback callback;
  for (auto _ : state) {
    tavri::math::componentanalysis::Pca pca(10);
    benchmark::DoNotOptimize(pca.factorize(data, callback));
  }
}
BENCHMARK(BM_Pca)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", componentBenchMin)
    ->UseRealTime();

// 1,000 bins × 10,000 spectra, 10 components, exactly 100 iterations from a random start.
void BM_Nmf(benchmark::State& state) {
  const auto data = componentBenchData(1000, 10000);
  tavri::NoCallback callback;
  // The function is called once per repetition and seeds each time, so that every repetition can
  // start from the same random factors.
  tavri::math::componentanalysis::RandomSource::seed(1);
  for (auto _ : state) {
    // No number is less than minus infinity, so this limit does not end the run before its 100
    // iterations.
    tavri::math::componentanalysis::NMF nmf(10, -std::numeric_limits<double>::infinity(), 100,
                                            tavri::math::componentanalysis::RANDOM_INITIALIZATION);
    benchmark::DoNotOptimize(nmf.factorize(data, callback));
  }
}
BENCHMARK(BM_Nmf)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", componentBenchMin)
    ->UseRealTime();

}  // namespace
