// The import end to end: a generated imzML data set through ImzmlSource and Importer::run into a
// project written by the project builder, continuous without rebinning and processed with
// TIC-preserving rebinning onto as many bins as the source has values, each compressed and not.
// Beside it, in the same cache state, ImportRawRead reads the same ".ibd" raw in blocks of 1 MiB;
// the builder alone at the same size is ProjectBuild of tavri_storage_bench (same switches).
// Targets: memory flat in the number of spectra; spectra and build at least 80 % of the
// builder alone; every later phase within two full read passes in 16-spot blocks
// (ProjectReadAllSpectra).
//
// Sizes as the build benchmark: TAVRI_BENCH_BUILD_SPECTRA (default 20000) and
// TAVRI_BENCH_BUILD_BINS (default 10000); the full size is 10^5 × 10^4 (a 4 GB ".ibd", 8 GB
// processed, and a project of twice that), for example
//   TAVRI_BENCH_BUILD_SPECTRA=100000 build/bench/tavri_importer_bench --benchmark_filter=Import
// and the folder with TAVRI_BENCH_FOLDER. Generated files are removed at the end.
// bench/reference/raw_read.sh times dd reading a file of the same size.
//
// Phases: open (parsing the imzML into a source), then from the run's status reports validate
// (the mass axes), spectra (into the builder), build, regions (with their mean spectra),
// normalizations, images (optical images and meta information). Sampled rows are
// checked against the generator: bit-equal and transposed without rebinning, row sums within
// 1e-4 with rebinning. Memory while spectra arrive is counted without file-backed pages
// (anon_*) as well as whole (peak_rss_MB); the source reads the ".ibd" with pread, so none of
// its pages count as the process's.
//
// ImportFile imports a file written by bench/generate_imzml.py (any size, for instance the
// 10^6 × 2,000 continuous one); bench/reference/imzml_import.sh runs it beside
// reference/imzml_import.py, in turn, on one generated file.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/ResidentMemory.h"
#include "bench/importer/ImzmlBenchData.h"
#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/algorithms/TicPreservingRebinning.h"
#include "tavri/ms/importer/Importer.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace {

const std::uint64_t kImportRunSpectra = tavri::bench::benchSize("TAVRI_BENCH_BUILD_SPECTRA", 20000);
const std::uint64_t kImportRunBins = tavri::bench::benchSize("TAVRI_BENCH_BUILD_BINS", 10000);

// Times the run's phases by its status reports and samples resident memory half-way through
// the spectra (progress 50 %) and when the build starts.
class ImportRunClock : public tavri::Callback {
public:
  using Clock = std::chrono::steady_clock;

  bool progress(double percent) override {
    if (!building_) {
      const double anonymous = tavri::bench::residentAnonymousMB();
      peakAnonymousMB_ = std::max(peakAnonymousMB_, anonymous);
      if (percent >= 50.0 && halfMB_ < 0.0) halfMB_ = anonymous;
    }
    return false;
  }
  void status(std::uint64_t, std::uint64_t, const std::string& text) override {
    std::string phase;
    if (text == "Validating import project") phase = "validate";
    else if (text == "Importing spectra") phase = "spectra";
    else if (text == "Creating regions") phase = "regions";
    else if (text == "Calculating normalizations") phase = "normalizations";
    else if (text == "Adding optical images") phase = "images";
    else if (!building_ && current_ == "spectra" && text.rfind("Importing spectra of ", 0) != 0) {
      // The builder's first report: every spectrum is in.
      building_ = true;
      endOfSpectraMB_ = tavri::bench::residentAnonymousMB();
      phase = "build";
    }
    if (!phase.empty()) enter(phase);
  }
  void warning(const std::string&) override {}
  void finished() override { enter(""); }
  bool isCancelled() override { return false; }

  std::map<std::string, double> seconds_;
  double halfMB_ = -1.0;
  double endOfSpectraMB_ = 0.0;
  double peakAnonymousMB_ = 0.0;
  std::string error_;

protected:
  void onError(const std::string& text) override { error_ = text; }

private:
  void enter(const std::string& phase) {
    const auto now = Clock::now();
    if (!current_.empty()) seconds_[current_] += std::chrono::duration<double>(now - since_).count();
    current_ = phase;
    since_ = now;
  }

  std::string current_;
  Clock::time_point since_ = Clock::now();
  bool building_ = false;
};

std::vector<double> importRunAxis() {
  // The generator's m/z values, 100 + 0.1 i, as the project's axis.
  std::vector<double> axis(kImportRunBins);
  for (std::uint64_t i = 0; i < kImportRunBins; ++i) axis[i] = static_cast<double>(100.0F + 0.1F * static_cast<float>(i));
  return axis;
}

// Sampled rows of spectra × bins against the generator: (k + i) mod 1000. Empty when they agree.
std::string importRunCheck(tavri::ms::IStorage& storage, bool rebinned, std::uint64_t spectra = kImportRunSpectra,
                           std::uint64_t bins = kImportRunBins) {
  const auto group = storage.getSpectraGroups();
  for (const std::uint64_t k : {std::uint64_t{0}, spectra / 3, spectra - 1}) {
    const auto row = group->getSpectrum(k);
    double sum = 0.0;
    double expectedSum = 0.0;
    for (std::uint64_t i = 0; i < bins; ++i) {
      const auto expected = static_cast<float>((k + i) % 1000);
      expectedSum += expected;
      sum += row[i];
      if (!rebinned && row[i] != expected) return "spectrum " + std::to_string(k) + " differs at bin " + std::to_string(i);
    }
    if (rebinned && std::abs(sum - expectedSum) > 1e-4 * expectedSum) {
      return "spectrum " + std::to_string(k) + " sums to " + std::to_string(sum) + ", not " + std::to_string(expectedSum);
    }
  }
  if (!rebinned) {
    for (const std::uint64_t bin : {std::uint64_t{0}, bins / 2, bins - 1}) {
      const auto image = group->getImage(bin);
      for (const std::uint64_t k : {std::uint64_t{0}, spectra / 3, spectra - 1}) {
        if (image[k] != static_cast<float>((k + bin) % 1000)) return "image " + std::to_string(bin) + " is no transpose";
      }
    }
  }
  return "";
}

// One import of the source into folder, timed by phases into the state's counters; the
// stored spectra are checked against the generator.
void importRunImport(benchmark::State& state, const std::function<std::unique_ptr<tavri::ms::importer::Source>()>& open,
                     const std::vector<double>& axis, std::uint64_t spectra, bool processed, bool compressed,
                     const std::string& folder, std::uint64_t ibdBytes, const std::string& keep = {}) {
  std::filesystem::create_directories(folder);
  ImportRunClock clock;
  std::string failure;
  for (auto _ : state) {
    const auto opening = ImportRunClock::Clock::now();
    tavri::ms::importer::Importer importer;
    importer.addSource(open());
    clock.seconds_["open"] += std::chrono::duration<double>(ImportRunClock::Clock::now() - opening).count();
    importer.setNormalizations(7);
    std::unique_ptr<tavri::ms::importer::Builder> builder = std::make_unique<tavri::ms::storage::hdf5::Hdf5StorageBuilder>(
        folder + "/imported.tvl", axis, spectra, "Spectra", compressed);
    if (processed) builder->setRebinning(std::make_unique<tavri::ms::algorithms::TicPreservingRebinning>());
    const auto storage = importer.run(builder, clock);
    state.PauseTiming();
    failure = storage ? importRunCheck(*storage, processed, spectra, axis.size()) : "import failed: " + clock.error_;
    state.ResumeTiming();
  }
  std::error_code ignored;
  if (failure.empty() && !keep.empty()) {
    std::error_code moved;
    std::filesystem::rename(folder + "/imported.tvl", keep, moved);
    if (moved) failure = "cannot keep the project as " + keep + ": " + moved.message();
  }
  std::filesystem::remove_all(folder, ignored);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(spectra), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ibd_MB_per_s"] =
      benchmark::Counter(static_cast<double>(ibdBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  for (const auto& phase : clock.seconds_) state.counters[phase.first + "_s"] = phase.second;
  // Without file-backed pages (a mapped input the kernel may drop at any time): the growth and
  // peak of the process's own memory while spectra arrive.
  state.counters["anon_growth_2nd_half_MB"] = clock.endOfSpectraMB_ - clock.halfMB_;
  state.counters["peak_anon_spectra_MB"] = clock.peakAnonymousMB_;
  state.counters["peak_rss_MB"] = tavri::bench::peakResidentMB();
  state.SetLabel(std::to_string(spectra) + " x " + std::to_string(axis.size()) +
                 (processed ? " processed, rebinned" : " continuous"));
}

void ImportRun(benchmark::State& state) {
  const bool processed = state.range(0) != 0;
  const bool compressed = state.range(1) != 0;
  const tavri::bench::ImzmlBenchData data(processed, kImportRunSpectra, kImportRunBins, "import-run");
  data.readRaw();  // the same cache state as ImportRawRead
  importRunImport(state, [&] { return data.open(); }, importRunAxis(), kImportRunSpectra, processed, compressed,
                  data.imzmlPath() + ".project", data.ibdBytes());
}
BENCHMARK(ImportRun)
    ->ArgNames({"processed", "compressed"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void ImportRawRead(benchmark::State& state) {
  const bool processed = state.range(0) != 0;
  const tavri::bench::ImzmlBenchData data(processed, kImportRunSpectra, kImportRunBins, "import-raw");
  data.readRaw();
  for (auto _ : state) benchmark::DoNotOptimize(data.readRaw());
  state.counters["ibd_MB_per_s"] =
      benchmark::Counter(static_cast<double>(data.ibdBytes()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(std::to_string(kImportRunSpectra) + " x " + std::to_string(kImportRunBins));
}
BENCHMARK(ImportRawRead)->ArgName("processed")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The import of a data set written by bench/generate_imzml.py (TAVRI_BENCH_IMZML names its
// ".imzML"), with the same steps as ImportRun; continuous or processed as the file says, the
// project axis the first spectrum's m/z values. bench/reference/imzml_import.sh runs it and
// reference/imzml_import.py in turn on one generated file. TAVRI_BENCH_KEEP_PROJECT names a
// path where the imported project stays (for the programs and tools that open it later).
void ImportFile(benchmark::State& state) {
  const char* imzml = std::getenv("TAVRI_BENCH_IMZML");
  if (imzml == nullptr) {
    state.SkipWithError("TAVRI_BENCH_IMZML names no file (see bench/generate_imzml.py)");
    return;
  }
  const std::string ibd = std::filesystem::path(imzml).replace_extension(".ibd").string();
  bool processed = false;
  std::uint64_t spectra = 0;
  std::vector<double> axis;
  {
    // Gone before the import: its document would count twice in the peak memory.
    const auto probe = tavri::bench::openImzml(imzml, ibd);
    processed = !probe->hasCommonMassAxis();
    spectra = probe->getNumberOfSpectra();
    axis = probe->getSpectrum(0).mzValues;
  }
  const std::uint64_t ibdBytes = std::filesystem::file_size(ibd);
  importRunImport(state, [&] { return tavri::bench::openImzml(imzml, ibd); }, axis, spectra, processed,
                  state.range(0) != 0, (tavri::bench::benchFolder() / ("tavri-import-file-" + std::to_string(::getpid()))).string(),
                  ibdBytes, std::getenv("TAVRI_BENCH_KEEP_PROJECT") != nullptr ? std::getenv("TAVRI_BENCH_KEEP_PROJECT") : "");
}
BENCHMARK(ImportFile)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The opening alone of the data set ImportFile imports: the document's parse (parse_s) and the
// source built from it (source_s: the checks, region, overview and mass axis), with the peak
// resident memory. It reads the ".ibd" only for its UUID and the mass axis.
void ImzmlOpenFile(benchmark::State& state) {
  const char* imzml = std::getenv("TAVRI_BENCH_IMZML");
  if (imzml == nullptr) {
    state.SkipWithError("TAVRI_BENCH_IMZML names no file (see bench/generate_imzml.py)");
    return;
  }
  const std::string ibd = std::filesystem::path(imzml).replace_extension(".ibd").string();
  double parseSeconds = 0.0;
  double sourceSeconds = 0.0;
  std::uint64_t spectra = 0;
  for (auto _ : state) {
    tavri::NoCallback callback;
    const auto start = std::chrono::steady_clock::now();
    tavri::ms::importer::imzml::MzML model(imzml);
    tavri::ms::importer::imzml::parseImzmlFile(model, imzml, callback);
    const auto parsed = std::chrono::steady_clock::now();
    const tavri::ms::importer::imzml::ImzmlSource source(model, ibd, callback);
    spectra = source.getNumberOfSpectra();
    parseSeconds += std::chrono::duration<double>(parsed - start).count();
    sourceSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - parsed).count();
  }
  state.counters["parse_s"] = parseSeconds;
  state.counters["source_s"] = sourceSeconds;
  state.counters["peak_rss_MB"] = tavri::bench::peakResidentMB();
  state.SetLabel(std::to_string(spectra) + " spectra");
}
BENCHMARK(ImzmlOpenFile)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
