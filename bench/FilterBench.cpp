/*
 * Times the filters in three settings: on a single signal through filterBenchRun, on the spots of
 * a raster through filterBenchGraphRun, and the plain median on ready-made spectra. The neighbour
 * search is timed by itself and also supplies the graph for the raster filters. Input is built
 * before the timed loops, and the raster filters get a new copy for each pass. The argument of a
 * benchmark is its window width, its neighbour limit or, for the median, the kind of data.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "FilterBenchInput.h"
#include "tavri/NoCallback.h"
#include "tavri/math/filtering/MadFilter.h"
#include "tavri/math/filtering/Median.h"
#include "tavri/math/filtering/MeanFilter.h"
#include "tavri/math/filtering/MedianFilter.h"
#include "tavri/math/filtering/NaiveFilter.h"
#include "tavri/math/filtering/NeighbourSearch.h"
#include "tavri/math/metrics/l1Norm.h"

namespace {

void BM_MedianFilter(benchmark::State& state) {
  tavri::math::filtering::MedianFilter filter;
  // A mask of all true lets every position of the window count, so the argument is the full window
  // width.
  filter.setMask(boost::numeric::ublas::vector<bool>(static_cast<std::size_t>(state.range(0)), true));
  filterBenchRun(state, filter);
}

void BM_MeanFilter(benchmark::State& state) {
  tavri::math::filtering::MeanFilter filter(static_cast<std::size_t>(state.range(0)));
  filterBenchRun(state, filter);
}

void BM_MadFilter(benchmark::State& state) {
  tavri::math::filtering::MadFilter filter(static_cast<std::size_t>(state.range(0)));
  filterBenchRun(state, filter);
}

// Correlation with a normalised box of the given width (short kernels: scaled additions of
// the whole signal; from 25 weights: one dot product per output).
void BM_NaiveFilter(benchmark::State& state) {
  const auto width = static_cast<std::size_t>(state.range(0));
  tavri::math::filtering::NaiveFilter filter;
  // Weights of 1 / width add up to 1, so the box keeps the level of the signal. Of the registered
  // widths, 3 and 21 lie below the 25 weights named above and 201 lies beyond them, so both ways
  // of calculating are timed.
  filter.setMask(boost::numeric::ublas::vector<double>(width, 1.0 / static_cast<double>(width)));
  filterBenchRun(state, filter);
}

// The median of one spectrum of 10^4 values, as the import's median normalisation takes it
// of every spot: 0 the generated files' intensities ((k + i) mod 1000, spot k), 1 float
// intensities drawn from a gamma distribution (shape 0.3: many small values, a long tail).
// reference/filters.py times numpy.median on the same values.
void BM_SpectrumMedian(benchmark::State& state) {
  constexpr std::size_t kValues = 10000;
  constexpr std::size_t kSpectra = 64;
  // 64 spectra of 10,000 doubles lie one after the other, 5.12 MB in all; spectrum k begins at k *
  // kValues.
  std::vector<double> spectra(kValues * kSpectra);
  std::mt19937_64 random(2017);
  std::gamma_distribution<double> gamma(0.3, 100.0);
  for (std::size_t k = 0; k < kSpectra; ++k) {
    for (std::size_t i = 0; i < kValues; ++i) {
      // For argument 0 spectrum k is a ramp that starts at 37 k and wraps at 1000: value 950 of
      // spectrum 2 is (74 + 950) mod 1000 = 24. Each of the numbers 0 to 999 thus occurs ten times
      // in a spectrum. For argument 1 the cast to float rounds the drawn value to what a float
      // intensity can hold.
      spectra[k * kValues + i] = state.range(0) == 0 ? static_cast<double>((k * 37 + i) % 1000)
                                                     : static_cast<double>(static_cast<float>(gamma(random)));
    }
  }
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tavri::math::filtering::median(spectra.data() + k * kValues, kValues));
    // Moves on to the next spectrum and from 63 back to 0, so that successive passes do not work
    // on the same values.
    k = (k + 1) % kSpectra;
  }
}

BENCHMARK(BM_SpectrumMedian)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MedianFilter)->Arg(3)->Arg(21)->Arg(201)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MeanFilter)->Arg(3)->Arg(21)->Arg(201)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MadFilter)->Arg(21)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NaiveFilter)->Arg(3)->Arg(21)->Arg(201)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 10^6 spots of a 1000 x 1000 raster of pitch 1.
std::vector<std::array<double, 3>> filterBenchRaster() {
  std::vector<std::array<double, 3>> positions;
  positions.reserve(1000000);
  // Row by row, x running fastest: the spot (x, y) has index 1000 y + x, so index 2003 is x = 3, y
  // = 2.
  for (int y = 0; y < 1000; ++y) {
    for (int x = 0; x < 1000; ++x) {
      positions.push_back({static_cast<double>(x), static_cast<double>(y), 0.0});
    }
  }
  return positions;
}

// The smoothing searches: l1 metric, radius 3 spot sizes, at most 4 or 8 neighbours.
void BM_NeighbourSearch(benchmark::State& state) {
  // Away from the edges a spot has 24 others at l1 distance 3 or less, 12 of them nearer than 3,
  // so the limit of 4 or 8 neighbours takes effect there and not the radius alone.
  const auto positions = filterBenchRaster();
  tavri::math::metrics::l1Norm l1;
  tavri::NoCallback callback;
  for (auto _ : state) {
    // A new search for each pass, so that no pass finds the neighbours of an earlier one; its
    // construction is part of the time.
    tavri::math::filtering::NeighbourSearch search(l1, 3.0, static_cast<std::size_t>(state.range(0)));
    search.findNeighbours(positions, callback);
    benchmark::DoNotOptimize(search.getNeighbours().data());
  }
  // One item is one spot, so the reported rate is spots per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions.size()));
}

BENCHMARK(BM_NeighbourSearch)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Colour filters over the 8-neighbour graph of the raster, 4 channels per spot.
tavri::math::filtering::SpotGraph filterBenchGraph() {
  tavri::math::filtering::SpotGraph graph;
  graph.positions = filterBenchRaster();
  tavri::math::metrics::l1Norm l1;
  tavri::NoCallback callback;
  tavri::math::filtering::NeighbourSearch search(l1, 3.0, 8);
  search.findNeighbours(graph.positions, callback);
  graph.neighbours = search.getNeighbours();
  const auto spectrum = filterBenchSpectrum();
  graph.values.resize(graph.positions.size(), boost::numeric::ublas::vector<double>(4));
  for (std::size_t s = 0; s < graph.values.size(); ++s) {
    for (std::size_t c = 0; c < 4; ++c) {
      // The channels take successive values of the spectrum and start over at its end: spot 2 asks
      // for values 8 to 11, each modulo the spectrum's size.
      graph.values[s](c) = spectrum((s * 4 + c) % spectrum.size());
    }
  }
  return graph;
}

// Filter must be default constructible, since the object is made here without arguments; a filter
// that needs a width comes in through a small derived type.
template <typename Filter>
void filterBenchGraphRun(benchmark::State& state) {
  // Built at the first call and kept for later ones, as a million spots and their neighbours are
  // costly to set up. Each instantiation of the template has a graph of its own, which must stay
  // unchanged.
  static const tavri::math::filtering::SpotGraph graph = filterBenchGraph();
  Filter filter{};
  for (auto _ : state) {
    state.PauseTiming();
    // apply works on the graph it is given, so every pass needs a fresh copy, or it would filter
    // values that are already smoothed. The copying happens while the clock is stopped.
    tavri::math::filtering::SpotGraph copy = graph;
    state.ResumeTiming();
    filter.apply(copy);
    benchmark::DoNotOptimize(copy.values.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * graph.values.size()));
}

// Fixes the width at 3 to give the mean filter the default constructor that filterBenchGraphRun
// needs.
struct FilterBenchMean : tavri::math::filtering::MeanFilter {
  FilterBenchMean() : MeanFilter(3) {}
};

void BM_MedianFilterGraph(benchmark::State& state) { filterBenchGraphRun<tavri::math::filtering::MedianFilter>(state); }
void BM_MeanFilterGraph(benchmark::State& state) { filterBenchGraphRun<FilterBenchMean>(state); }

// Three fixed passes bound the running time, since each one also copies the whole graph outside
// the measured time.
BENCHMARK(BM_MedianFilterGraph)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MeanFilterGraph)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
