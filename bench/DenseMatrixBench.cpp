/*
 * Times the dense matrix product and the thin SVD on uniform random matrices drawn from a fixed
 * seed. Inputs and result matrices are made before the timed loop, which keeps their allocation
 * and filling out of the figures.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "tavri/math/DenseMatrix.h"

namespace {

tavri::math::SampleMatrix denseBenchMatrix(std::size_t rows, std::size_t columns) {
  std::mt19937 generator(42);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  tavri::math::SampleMatrix matrix(rows, columns);
  for (double& element : matrix.data()) element = value(generator);
  return matrix;
}

// n × n times n × n.
void BM_DenseMultiply(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto a = denseBenchMatrix(n, n);
  // The generator starts from the same seed again, so b holds the same values as a.
  const auto b = denseBenchMatrix(n, n);
  tavri::math::SampleMatrix result(n, n);
  for (auto _ : state) {
    tavri::math::multiply(a, b, result);
    benchmark::DoNotOptimize(result.data().begin());
  }
}
BENCHMARK(BM_DenseMultiply)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// Thin SVD of a data matrix with many spectra (rows) and fewer bins (columns), as PCA uses it.
void BM_DenseSvd(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  const auto columns = static_cast<std::size_t>(state.range(1));
  const auto original = denseBenchMatrix(rows, columns);
  // The thin form needs only k singular vectors: 2000 × 200 gives k = 200, u of 2000 × 200 and vt
  // of 200 × 200.
  const std::size_t k = std::min(rows, columns);
  boost::numeric::ublas::vector<double> sigma(k);
  tavri::math::SampleMatrix u(rows, k);
  tavri::math::SampleMatrix vt(k, columns);
  for (auto _ : state) {
    state.PauseTiming();
    // svd gets a copy, made with the clock stopped, so that each pass starts from the same data.
    auto a = original;
    state.ResumeTiming();
    benchmark::DoNotOptimize(tavri::math::svd('S', a, sigma, u, vt));
  }
}
BENCHMARK(BM_DenseSvd)->Args({2000, 200})->Args({500, 500})->Unit(benchmark::kMillisecond);

}  // namespace
