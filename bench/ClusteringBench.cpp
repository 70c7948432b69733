// K-means and agglomerative clustering on blob data; bench/reference/clustering.py times
// scikit-learn's KMeans (same seeds) and SciPy's average linkage on the same files.
//
// BM_Kmeans times the whole run (seeding + Lloyd) and, from the run's status reports, its
// seeding (seeding_s) and its Lloyd iterations from those seeds (lloyd_s: from "Iterating" to
// the end; its first assignment takes the products with the seeds that the seeding kept, and
// adds the last seed's). The reference prints both pairs: scikit-learn's Lloyd alone from the
// same seeds, and NumPy's seeding with the same fast distances followed by that Lloyd.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Callback.h"
#include "tavri/math/clustering/GenericClusterableAdapter.h"
#include "tavri/math/clustering/HierarchicalClustering.h"
#include "tavri/math/clustering/Kmeans.h"
#include "tavri/math/metrics/l2Norm.h"

namespace {

using Item = boost::numeric::ublas::vector<double>;

std::filesystem::path clusteringBenchFile(std::size_t n, std::size_t d) {
  const char* folder = std::getenv("TAVRI_BENCH_DATA");
  return std::filesystem::path(folder ? folder : std::filesystem::temp_directory_path().string()) /
         ("tavri-clustering-" + std::to_string(n) + "x" + std::to_string(d) + ".bin");
}

/// n items of length d around 10 random centres, written once as two uint64 (n, d) followed by
/// the items row by row as float64, so that the reference script reads the very same data.
std::vector<Item> clusteringBenchData(std::size_t n, std::size_t d) {
  const auto path = clusteringBenchFile(n, d);
  if (!std::filesystem::exists(path)) {
    std::mt19937 generator(12345);
    std::uniform_real_distribution<double> uniform(0.0, 10.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<std::vector<double>> centres(10, std::vector<double>(d));
    for (auto& centre : centres) {
      for (double& value : centre) value = uniform(generator);
    }
    std::ofstream out(path, std::ios::binary);
    const std::uint64_t header[2] = {n, d};
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    std::vector<double> row(d);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < d; ++j) row[j] = centres[i % centres.size()][j] + noise(generator);
      out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(d * sizeof(double)));
    }
    if (!out) throw std::runtime_error("Cannot write " + path.string());
  }
  std::ifstream in(path, std::ios::binary);
  std::uint64_t header[2] = {0, 0};
  in.read(reinterpret_cast<char*>(header), sizeof(header));
  if (header[0] != n || header[1] != d) throw std::runtime_error("Unexpected size in " + path.string());
  std::vector<Item> items(n, Item(d));
  for (auto& item : items) in.read(reinterpret_cast<char*>(&item[0]), static_cast<std::streamsize>(d * sizeof(double)));
  if (!in) throw std::runtime_error("Cannot read " + path.string());
  return items;
}

/// Notes when k-means enters its seeding and its iterations, and when it finishes.
class KmeansPhaseClock : public tavri::Callback {
public:
  using Clock = std::chrono::steady_clock;

  bool progress(double) override { return false; }
  void status(std::uint64_t, std::uint64_t, const std::string& text) override {
    if (text == "Initializing centers") seeding_ = Clock::now();
    if (text == "Iterating") iterating_ = Clock::now();
  }
  void warning(const std::string&) override {}
  void finished() override { finished_ = Clock::now(); }
  bool isCancelled() override { return false; }

  double seedingSeconds() const { return std::chrono::duration<double>(iterating_ - seeding_).count(); }
  double lloydSeconds() const { return std::chrono::duration<double>(finished_ - iterating_).count(); }

protected:
  void onError(const std::string&) override {}

private:
  Clock::time_point seeding_;
  Clock::time_point iterating_;
  Clock::time_point finished_;
};

void BM_Kmeans(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto d = static_cast<std::size_t>(state.range(1));
  auto items = clusteringBenchData(n, d);
  std::size_t iterations = 0;
  KmeansPhaseClock clock;
  for (auto _ : state) {
    tavri::math::clustering::Kmeans kmeans(10, std::make_shared<tavri::math::metrics::l2Norm>(), &clock);
    tavri::math::clustering::GenericClusterableAdapter<std::vector<Item>> data(items);
    kmeans.run(data);
    iterations = kmeans.getIteration();
  }
  state.counters["seeding_s"] = clock.seedingSeconds();
  state.counters["lloyd_s"] = clock.lloydSeconds();
  state.counters["passes"] = static_cast<double>(iterations);
  state.counters["threads"] = omp_get_max_threads();
}

void BM_HierarchicalClustering(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto d = static_cast<std::size_t>(state.range(1));
  const auto original = clusteringBenchData(n, d);
  for (auto _ : state) {
    state.PauseTiming();
    auto items = original;  // the clustering standardises its input in place
    state.ResumeTiming();
    tavri::math::clustering::HierarchicalClustering clustering(10000, 20000, nullptr);
    tavri::math::clustering::GenericClusterableAdapter<std::vector<Item>> data(items);
    clustering.run(data);
  }
  state.counters["threads"] = omp_get_max_threads();
}

}  // namespace

BENCHMARK(BM_Kmeans)
    ->Args({20000, 100})
    ->Args({100000, 500})
    ->Args({1000000, 100})
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HierarchicalClustering)
    ->Args({2000, 100})
    ->Args({20000, 100})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
