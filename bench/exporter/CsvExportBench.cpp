// The CSV export: the spectra of a whole project, one line per spectrum (10^5 spectra of 10^3
// bins by default), and a labels object of 10^6 spots. Aim: limited by number formatting, at
// least 50 MB/s written. CsvExportRead beside them reads the same spectra one by one;
// bench/reference/csv_export.py formats and writes the same shapes with NumPy's savetxt.
//
// Choose the size with TAVRI_BENCH_CSV_SPECTRA, TAVRI_BENCH_CSV_BINS and TAVRI_BENCH_CSV_SPOTS,
// the folder with TAVRI_BENCH_FOLDER (the spectra export writes about 2 GB at full size).

#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/exporter/ExportBenchProject.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/exporter/ExporterCSV.h"

namespace {

const std::uint64_t kCsvExportSpectra = tavri::bench::benchSize("TAVRI_BENCH_CSV_SPECTRA", 100000);
const std::uint64_t kCsvExportBins = tavri::bench::benchSize("TAVRI_BENCH_CSV_BINS", 1000);
const std::uint64_t kCsvExportSpots = tavri::bench::benchSize("TAVRI_BENCH_CSV_SPOTS", 1000000);

using CsvExportProject = tavri::bench::ExportBenchProject;

// Built once, uncompressed.
CsvExportProject& csvExportProject() {
  static const std::unique_ptr<CsvExportProject> project =
      tavri::bench::buildExportBenchProject("tavri-csv", kCsvExportSpectra, kCsvExportBins, false);
  return *project;
}

void csvExportCounters(benchmark::State& state, double fileBytes, double lines) {
  state.counters["MB_per_s"] = benchmark::Counter(fileBytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines_per_s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MB"] = fileBytes / 1e6;
}

// Every spectrum over the whole mass axis, one line each.
void CsvExportSpectra(benchmark::State& state) {
  CsvExportProject& project = csvExportProject();
  const std::string path = (project.folder / "spectra.csv").string();
  const tavri::ms::MzRange::Range all{{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()}};
  double fileBytes = 0;
  for (auto _ : state) {
    tavri::NoCallback callback;
    tavri::ms::exporter::ExporterCSV(path, "Tavri Lab")
        .writeSpectraGroup(project.storage->getSpectraGroups(), project.storage->getRootRegion(), all, "All", nullptr,
                           state.range(0) != 0, callback);
    fileBytes = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
  }
  csvExportCounters(state, fileBytes, static_cast<double>(state.range(0) != 0 ? kCsvExportBins : kCsvExportSpectra));
  state.SetLabel(std::to_string(kCsvExportSpectra) + " x " + std::to_string(kCsvExportBins));
}
BENCHMARK(CsvExportSpectra)
    ->ArgName("inColumns")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The read share of the export: the same spectra one by one.
void CsvExportRead(benchmark::State& state) {
  CsvExportProject& project = csvExportProject();
  const auto group = project.storage->getSpectraGroups();
  for (auto _ : state) {
    for (std::uint64_t k = 0; k < kCsvExportSpectra; ++k) benchmark::DoNotOptimize(group->getSpectrum(k).data());
  }
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(kCsvExportSpectra), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(CsvExportRead)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A segmentation of 10^6 spots with spot names, one line per spot.
void CsvExportLabels(benchmark::State& state) {
  CsvExportProject& project = csvExportProject();
  static std::shared_ptr<tavri::ms::Labels> labels;
  if (!labels) {
    std::vector<std::uint64_t> spots(kCsvExportSpots);
    std::vector<std::uint64_t> values(kCsvExportSpots);
    std::string names;
    for (std::uint64_t k = 0; k < kCsvExportSpots; ++k) {
      spots[k] = k;
      values[k] = k % 7;
      names += (k > 0 ? ",R00X" : "R00X") + std::to_string(k % 1000) + "Y" + std::to_string(k / 1000);
    }
    tavri::ms::MetaInformation global = project.storage->getGlobalMetaInformation();
    global.setPath("");
    global.setValue("Dornet importer/SpotNames", names);
    project.storage->setGlobalMetaInformation(global);
    labels = project.storage->addLabels(tavri::ms::ObjectName("Segments"), values, spots);
  }
  const std::string path = (project.folder / "labels.csv").string();
  double fileBytes = 0;
  for (auto _ : state) {
    tavri::ms::exporter::ExporterCSV(path, "Tavri Lab").writeObject(labels);
    fileBytes = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
  }
  csvExportCounters(state, fileBytes, static_cast<double>(kCsvExportSpots));
  state.SetLabel(std::to_string(kCsvExportSpots) + " spots");
}
BENCHMARK(CsvExportLabels)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
