// Reading a sequence from its reduced spectra (".dat": 10^5 fixed-length spectra of 10^4
// points, 4 GB) and from its peak-list database ("peaks.sqlite": 10^5 rows of 1,000 peaks,
// 1.2 GB): every spectrum read once through the source, reported as spectra per second
// (items_per_second) and bytes per second beside reference/raw_read.sh reading as many bytes
// raw. The database opens with one query per row, so its open is timed on its own. The files
// are written once to $TAVRI_BENCH_FOLDER/tavri-reduced-<n>/ (default the temporary folder;
// delete it after the run); TAVRI_BENCH_REDUCED_SPECTRA, TAVRI_BENCH_DAT_POINTS and
// TAVRI_BENCH_PEAKS change the sizes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchEnvironment.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/importer/dornet/DatSource.h"
#include "tavri/ms/importer/dornet/PeakListDatabase.h"
#include "tavri/ms/importer/dornet/SQLiteSource.h"
#include "tests/tavri/ms/importer/dornet/DatFixture.h"
#include "tests/tavri/ms/importer/dornet/PeakListFixture.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"

namespace {

using tavri::ms::importer::dornet::DatSource;
using tavri::ms::importer::dornet::PeakListDatabase;
using tavri::ms::importer::dornet::SQLiteSource;

constexpr std::uint64_t kReducedBenchWidth = 1000;

std::uint64_t reducedBenchSpectra() { return tavri::bench::benchSize("TAVRI_BENCH_REDUCED_SPECTRA", 100000); }

// One area over a grid 1000 spots wide (world 50 per step), as many rows as needed.
std::string writeReducedBenchSequence() {
  const auto spectra = reducedBenchSpectra();
  const auto folder = tavri::bench::benchFolder() / ("tavri-reduced-" + std::to_string(spectra));
  const auto path = (folder / "run.qsx").string();
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(folder);
  const auto rows = (spectra + kReducedBenchWidth - 1) / kReducedBenchWidth;
  tavri::ms::importer::dornet::test::SequenceFixture fixture(folder.string());
  fixture.area(R"(SpectrumColor="a" Type="0")", "50,50",
               {"0,10", std::to_string(50 * kReducedBenchWidth) + ",-" + std::to_string(50 * rows + 10)});
  return fixture.write();
}

std::string reducedBenchDat(std::uint64_t points) {
  const auto sequence = writeReducedBenchSequence();
  const auto dat = tavri::ms::importer::dornet::test::DatFixture::pathBeside(sequence);
  const auto spectra = reducedBenchSpectra();
  const auto size = 48 + 4 * spectra + 4 * spectra * points;
  if (!std::filesystem::exists(dat) || std::filesystem::file_size(dat) != size) {
    tavri::ms::importer::dornet::test::DatFixture(256, 0, 0, static_cast<std::int32_t>(kReducedBenchWidth),
                                                  static_cast<std::int32_t>(spectra / kReducedBenchWidth),
                                                  static_cast<std::int32_t>(points), 100.0, 1100.0)
        .fillFixedLength(1.0f)
        .write(dat);
  }
  return sequence;
}

std::string reducedBenchPeaks(int peaks) {
  const auto sequence = writeReducedBenchSequence();
  const auto database = SQLiteSource::databasePath(sequence);
  const auto marker = database + "." + std::to_string(peaks);
  if (!std::filesystem::exists(marker)) {
    tavri::ms::importer::dornet::test::PeakListFixture()
        .rows(static_cast<int>(reducedBenchSpectra()), peaks, static_cast<int>(kReducedBenchWidth))
        .write(database);
    std::ofstream(marker) << peaks;
  }
  return sequence;
}

// Every spectrum once per iteration, in spot order; bytes counted as the file holds them.
void readEverySpectrum(benchmark::State& state, const tavri::ms::importer::Source& source, std::uint64_t bytesPerSpectrum) {
  const auto count = source.getNumberOfSpectra();
  for (auto _ : state) {
    for (std::uint64_t i = 0; i < count; ++i) benchmark::DoNotOptimize(source.getSpectrum(i).intensities.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * bytesPerSpectrum));
  state.counters["spectra"] = static_cast<double>(count);
}

void DatRead(benchmark::State& state) {
  const auto points = tavri::bench::benchSize("TAVRI_BENCH_DAT_POINTS", 10000);
  const auto sequence = reducedBenchDat(points);
  tavri::NoCallback callback;
  const DatSource source(sequence, callback);
  readEverySpectrum(state, source, points * 4);
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(DatRead)->Unit(benchmark::kSecond)->Iterations(2);

void PeakListOpen(benchmark::State& state) {
  const auto peaks = static_cast<int>(tavri::bench::benchSize("TAVRI_BENCH_PEAKS", 1000));
  const auto database = SQLiteSource::databasePath(reducedBenchPeaks(peaks));
  for (auto _ : state) {
    PeakListDatabase opened;
    if (!opened.open(database)) state.SkipWithError("the database does not open");
    benchmark::DoNotOptimize(opened.getNumberOfSpectra());
  }
  state.counters["spectra"] = static_cast<double>(reducedBenchSpectra());
}
BENCHMARK(PeakListOpen)->Unit(benchmark::kSecond)->Iterations(2);

void PeakListRead(benchmark::State& state) {
  const auto peaks = static_cast<int>(tavri::bench::benchSize("TAVRI_BENCH_PEAKS", 1000));
  const auto sequence = reducedBenchPeaks(peaks);
  tavri::NoCallback callback;
  const SQLiteSource source(sequence, callback);
  readEverySpectrum(state, source, static_cast<std::uint64_t>(peaks) * 12);
  state.counters["peaks"] = peaks;
}
BENCHMARK(PeakListRead)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
