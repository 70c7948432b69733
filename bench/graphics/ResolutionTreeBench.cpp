// The spectrum resolution tree: building it (aim for 10^6 samples: 150 ms or less and at most
// 64 bytes per sample, reported as bytes_per_sample) and its queries at a plot width of 1920
// pixels over the whole spectrum and over a tenth of it (aim: 1 ms or less each, and 10^6
// samples at most twice the time of 10^5). Reference: reference/resolution_tree.py (NumPy
// reducing the same samples to 1920 columns, the work a plot without the tree does per draw).
//   build/bench/tavri_graphics_bench
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/graphics/SpectrumSignal.h"
#include "tavri/graphics/ResolutionTreeQueries.h"
#include "tavri/graphics/SpectrumResolutionTreeBuilder.h"

namespace {

constexpr std::uint64_t treeBenchPixels = 1920;

// Counts the elements like a painter path, without building one.
class TreeBenchCountingPath : public tavri::graphics::Path {
public:
  void moveTo(double, float) override { ++count; }
  void lineTo(double, float) override { ++count; }
  int elementCount() const override { return count; }
  int count = 0;
};

struct TreeBenchInput {
  explicit TreeBenchInput(std::size_t n) { tavri::bench::spectrumSignal(n, mz, intensities); }
  boost::numeric::ublas::vector<double> mz;
  boost::numeric::ublas::vector<double> intensities;
};

void TreeBuild(benchmark::State& state) {
  const TreeBenchInput input(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto tree = tavri::graphics::buildSpectrumResolutionTree(input.mz, input.intensities);
    bytes = tree.byteSize();
    benchmark::DoNotOptimize(tree.root().data.max);
  }
  state.counters["bytes_per_sample"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
}
BENCHMARK(TreeBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// range(1): 1 for the whole spectrum, 10 for the tenth in its middle.
std::pair<double, double> treeBenchRange(const benchmark::State& state) {
  const double span = 900.0 / static_cast<double>(state.range(1));
  const double from = 550.0 - span / 2;
  return {from, from + span};
}

void TreeLine(benchmark::State& state) {
  const TreeBenchInput input(static_cast<std::size_t>(state.range(0)));
  const auto tree = tavri::graphics::buildSpectrumResolutionTree(input.mz, input.intensities);
  const auto [from, to] = treeBenchRange(state);
  int elements = 0;
  for (auto _ : state) {
    TreeBenchCountingPath path;
    tavri::graphics::emitLine(tree.root(), from, to, treeBenchPixels, path);
    elements = path.count;
  }
  state.counters["elements"] = elements;
}

void TreeYRange(benchmark::State& state) {
  const TreeBenchInput input(static_cast<std::size_t>(state.range(0)));
  const auto tree = tavri::graphics::buildSpectrumResolutionTree(input.mz, input.intensities);
  const auto [from, to] = treeBenchRange(state);
  for (auto _ : state) benchmark::DoNotOptimize(tavri::graphics::collectYRange(tree.root(), from, to));
}

void TreeNearest(benchmark::State& state) {
  const TreeBenchInput input(static_cast<std::size_t>(state.range(0)));
  const auto tree = tavri::graphics::buildSpectrumResolutionTree(input.mz, input.intensities);
  const auto [from, to] = treeBenchRange(state);
  const double scale = treeBenchPixels / (to - from);
  tavri::graphics::NearestPointSearch search;
  search.dataToPixel = [from = from, scale](const tavri::graphics::Point& p) {
    return tavri::graphics::Point{(p.x - from) * scale, 300 - p.y * 0.2};
  };
  for (auto _ : state) {
    search.query = {960, 150};
    search.bestDistance = tavri::graphics::NearestPointSearch::noDistance;
    tavri::graphics::findNearestInColumn(tree.root(), search);
    tavri::graphics::findNearestPruned(tree.root(), search);
    benchmark::DoNotOptimize(search.bestDistance);
  }
}

void treeBenchQueryArgs(benchmark::internal::Benchmark* b) {
  for (const int n : {100000, 1000000}) {
    for (const int part : {1, 10}) b->Args({n, part});
  }
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(TreeLine)->Apply(treeBenchQueryArgs);
BENCHMARK(TreeYRange)->Apply(treeBenchQueryArgs);
BENCHMARK(TreeNearest)->Apply(treeBenchQueryArgs);

}  // namespace
