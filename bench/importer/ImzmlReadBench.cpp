// Reading every spectrum of an imzML data set through ImzmlSource::getSpectrum, continuous and
// processed, beside reading the same binary file raw in blocks of 1 MiB. Both run after a warm-up
// pass over the file, so both find it in the page cache.
// Target: at least ten times the 3,300-3,960 spectra/s the project builder writes, so reading
// never limits an import.
//
// The full size (10^5 spectra of 10^4 32-bit floats: 4 GB continuous, 8 GB processed) takes a
// while to generate; the default is 20,000 spectra. Choose the size with the environment
// variables TAVRI_BENCH_IMZML_SPECTRA and TAVRI_BENCH_IMZML_VALUES, for example
//   TAVRI_BENCH_IMZML_SPECTRA=100000 build/bench/tavri_importer_bench
// and the folder with TAVRI_BENCH_FOLDER (default: the system's temporary folder). The
// generated files are removed at the end.
// bench/reference/imzml_read.py reads the same layout through numpy.memmap, beside its own raw read.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchEnvironment.h"
#include "bench/importer/ImzmlBenchData.h"

namespace {

const std::uint64_t kImzmlReadSpectra = tavri::bench::benchSize("TAVRI_BENCH_IMZML_SPECTRA", 20000);
const std::uint64_t kImzmlReadValues = tavri::bench::benchSize("TAVRI_BENCH_IMZML_VALUES", 10000);

void ImzmlRead(benchmark::State& state) {
  const bool processed = state.range(0) != 0;
  const tavri::bench::ImzmlBenchData data(processed, kImzmlReadSpectra, kImzmlReadValues, "imzml-read");
  const auto source = data.open();
  data.readRaw();  // warm-up: the file in the page cache for both readers
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    for (std::uint64_t k = 0; k < kImzmlReadSpectra; ++k) {
      const auto spectrum = source->getSpectrum(k);
      benchmark::DoNotOptimize(spectrum.intensities.data());
      bytes += spectrum.intensities.size() * sizeof(float) + spectrum.mzValues.size() * sizeof(float);
    }
  }
  state.counters["spectra/s"] =
      benchmark::Counter(static_cast<double>(kImzmlReadSpectra * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
  state.SetLabel(processed ? "processed" : "continuous");
}

void ImzmlRawRead(benchmark::State& state) {
  const bool processed = state.range(0) != 0;
  const tavri::bench::ImzmlBenchData data(processed, kImzmlReadSpectra, kImzmlReadValues, "imzml-read");
  data.readRaw();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    bytes += data.readRaw();
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
  state.SetLabel(processed ? "processed" : "continuous");
}

}  // namespace

BENCHMARK(ImzmlRead)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(ImzmlRawRead)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
