#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/findpeaks/PickOnAllMT.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"

// OMP peak picking on spectra of 5 × 10^4 bins: one spectrum at a time on one core, and the
// multi-threaded picking item over spectra held in memory. bench/reference/omp_picking.py
// picks the same spectrum with the same pursuit in NumPy.
namespace {

using tavri::ms::algorithms::PeakSelectionOMP;
using tavri::ms::pipeline::AbstractSpectraIterator;
using tavri::ms::pipeline::InputPort;
using tavri::ms::pipeline::OutputPort;
using tavri::ms::pipeline::findpeaks::PickOnAllMT;

constexpr std::size_t kPickingBenchBins = 50000;

// 200 Gaussian peaks of sigma 3 bins, 250 bins apart, heights from 10 to 99, over a wavy
// baseline; variant v shifts the peaks by v bins. The reference script builds the same.
boost::numeric::ublas::vector<double> pickingBenchSpectrum(std::size_t variant) {
  boost::numeric::ublas::vector<double> spectrum(kPickingBenchBins);
  for (std::size_t bin = 0; bin < kPickingBenchBins; ++bin) {
    spectrum[bin] = 0.5 * (1.0 + std::sin(0.7 * static_cast<double>(bin)));
  }
  for (std::size_t k = 0; k < 200; ++k) {
    const double centre = 125.0 + 250.0 * static_cast<double>(k) + static_cast<double>(variant);
    const double height = 10.0 + static_cast<double>((k * 37) % 90);
    for (std::size_t bin = static_cast<std::size_t>(centre) - 15; bin <= static_cast<std::size_t>(centre) + 15; ++bin) {
      const double offset = static_cast<double>(bin) - centre;
      spectrum[bin] += height * std::exp(-offset * offset / 18.0);
    }
  }
  return spectrum;
}

// Arguments: the most peaks the pursuit takes.
void BM_OmpPicking(benchmark::State& state) {
  PeakSelectionOMP selection(static_cast<std::uint64_t>(state.range(0)), 3.0);
  const auto spectrum = pickingBenchSpectrum(0);
  tavri::NoCallback callback;
  for (auto _ : state) {
    benchmark::DoNotOptimize(selection.selectPeaks(spectrum, callback));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("spectra/s on one core");
}

BENCHMARK(BM_OmpPicking)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: the hardware thread count the item is told (workers: one less, at least one),
// the most peaks. 64 spectra, eight variants cycled, all picked (stride 1).
void BM_PickOnAllMT(benchmark::State& state) {
  std::vector<boost::numeric::ublas::vector<double>> spectra;
  for (std::size_t k = 0; k < 64; ++k) spectra.push_back(pickingBenchSpectrum(k % 8));
  const auto hardwareThreads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    PickOnAllMT item;
    item.setHardwareConcurrency([hardwareThreads] { return hardwareThreads; });
    InputPort<boost::numeric::ublas::vector<double>> histogram;
    connectPorts(item.histogramOutput_, histogram);
    OutputPort<std::unique_ptr<AbstractSpectraIterator>> source;
    connectPorts(source, item.spectraInput_);
    source.push(std::make_shared<std::unique_ptr<AbstractSpectraIterator>>(
        std::make_unique<tavri::test::VectorSpectraIterator>(spectra)));
    setInputValue(std::uint64_t{1}, item.strideInput_);
    setInputValue(std::shared_ptr<tavri::ms::algorithms::IPeakSelection>(
                      std::make_shared<PeakSelectionOMP>(static_cast<std::uint64_t>(state.range(1)), 3.0)),
                  item.selectionInput_);
    tavri::NoCallback callback;
    item.run(callback);
    benchmark::DoNotOptimize(histogram.get());
  }
  const double workers = hardwareThreads <= 2 ? 1.0 : static_cast<double>(hardwareThreads - 1);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(spectra.size()));
  state.counters["spectra/s/worker"] = benchmark::Counter(
      static_cast<double>(state.iterations() * spectra.size()) / workers, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PickOnAllMT)
    ->Args({2, 20})
    ->Args({5, 20})
    ->Args({9, 20})
    ->Args({2, 100})
    ->Args({9, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
