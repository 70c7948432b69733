// The imzML export of a whole project, continuous and processed, from an uncompressed and a
// compressed project: one streamed pass over the spectra with the MD5 computed on the way.
// Aim: at least half the speed of the slower of reading the spectra one by one (ImzmlExportRead
// here) and writing the same bytes raw (bench/reference/raw_write.sh <spectra> <bins>), with
// the document's memory per spectrum small enough for 10^6 spectra in 24 GB.
//
// The full size (10^5 spectra × 10^4 bins) needs about 30 GB of disk and many minutes; the
// default is smaller. Choose it with TAVRI_BENCH_EXPORT_SPECTRA and TAVRI_BENCH_EXPORT_BINS,
// the folder with TAVRI_BENCH_FOLDER, for example
//   TAVRI_BENCH_EXPORT_SPECTRA=100000 build/bench/tavri_exporter_bench

#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/ResidentMemory.h"
#include "bench/exporter/ExportBenchProject.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/exporter/imzml/ExporterImzml.h"

namespace {

const std::uint64_t kImzmlExportSpectra = tavri::bench::benchSize("TAVRI_BENCH_EXPORT_SPECTRA", 5000);
const std::uint64_t kImzmlExportBins = tavri::bench::benchSize("TAVRI_BENCH_EXPORT_BINS", 10000);

using ImzmlExportProject = tavri::bench::ExportBenchProject;

// One project per compression, built once.
ImzmlExportProject& imzmlExportProject(bool compressed) {
  static std::map<bool, std::unique_ptr<ImzmlExportProject>> projects;
  auto& project = projects[compressed];
  if (!project) {
    project = tavri::bench::buildExportBenchProject("tavri-export", kImzmlExportSpectra, kImzmlExportBins, compressed);
  }
  return *project;
}

void setImzmlExportAxisType(tavri::ms::IStorage& storage, const std::string& type) {
  tavri::ms::MetaInformation global = storage.getGlobalMetaInformation();
  global.setValue("AxisType", type);
  storage.setGlobalMetaInformation(global);
}

// Args: compressed project, processed export (a "Square" axis: m/z with every spectrum).
void ImzmlExport(benchmark::State& state) {
  ImzmlExportProject& project = imzmlExportProject(state.range(0) != 0);
  const bool processed = state.range(1) != 0;
  setImzmlExportAxisType(*project.storage, processed ? "Square" : "Linear");
  const tavri::ms::MzRange::Range all{{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()}};
  const std::string base = (project.folder / "export").string();
  double before = 0;
  double fileBytes = 0;
  for (auto _ : state) {
    std::filesystem::remove(base + ".imzML");
    std::filesystem::remove(base + ".ibd");
    before = tavri::bench::residentMB();
    tavri::bench::resetPeakResident();
    tavri::NoCallback callback;
    tavri::ms::exporter::imzml::ExporterImzml().exportSpectra(project.storage->getSpectraGroups(),
                                                              project.storage->getRootRegion(), all, nullptr, base,
                                                              callback, false);
    fileBytes = static_cast<double>(std::filesystem::file_size(base + ".ibd"));
  }
  const double peak = tavri::bench::peakResidentMB();
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(kImzmlExportSpectra), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB_per_s"] = benchmark::Counter(fileBytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_MB"] = peak;
  // The growth over the export: the layout records and the document, per spectrum.
  state.counters["KB_per_spectrum"] = (peak - before) * 1024 / static_cast<double>(kImzmlExportSpectra);
  state.counters["imzML_MB"] = static_cast<double>(std::filesystem::file_size(base + ".imzML")) / 1e6;
  state.SetLabel(std::to_string(kImzmlExportSpectra) + " x " + std::to_string(kImzmlExportBins));
  setImzmlExportAxisType(*project.storage, "Linear");
}
BENCHMARK(ImzmlExport)
    ->ArgNames({"compressed", "processed"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The reference: the same spectra read one by one.
void ImzmlExportRead(benchmark::State& state) {
  ImzmlExportProject& project = imzmlExportProject(state.range(0) != 0);
  const auto group = project.storage->getSpectraGroups();
  for (auto _ : state) {
    for (std::uint64_t k = 0; k < kImzmlExportSpectra; ++k) {
      benchmark::DoNotOptimize(group->getSpectrum(k).data());
    }
  }
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(kImzmlExportSpectra), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ImzmlExportRead)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
