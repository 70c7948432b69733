// The import through an import project: the generated imzML data set of ImportRun described in
// a ".tvp" (automatic compression and rebinning), loaded and run by ImportProjectRunner, which
// opens the source itself, decides compression and rebinning from one spectrum, builds the
// axis and the project. Its counterpart is ImportRun of this executable at the same size:
// continuous resolves to no rebinning and the generator's spectra have a zero in 1000 values,
// so compression is off (ImportRun/processed:0/compressed:0); processed resolves to
// TIC-preserving rebinning (ImportRun/processed:1/compressed:0).
// Target: time and peak memory within 5 % of the direct import.
//
// Sizes as ImportRun: TAVRI_BENCH_BUILD_SPECTRA (default 20000), TAVRI_BENCH_BUILD_BINS
// (default 10000); the full size is 10^5 x 10^4. Run each benchmark in a process of its own
// (--benchmark_filter) when comparing peak memory: the peak is the process's. Reference beside
// it: bench/reference/raw_read.sh, as for ImportRun.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchEnvironment.h"
#include "bench/ResidentMemory.h"
#include "bench/importer/ImzmlBenchData.h"
#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/importproject/ImportProjectFile.h"
#include "tavri/ms/importproject/ImportProjectRunner.h"

namespace {

const std::uint64_t kProjectRunSpectra = tavri::bench::benchSize("TAVRI_BENCH_BUILD_SPECTRA", 20000);
const std::uint64_t kProjectRunBins = tavri::bench::benchSize("TAVRI_BENCH_BUILD_BINS", 10000);

// Samples the process's own memory at every progress report while the spectra arrive.
class ProjectRunMemory : public tavri::Callback {
public:
  bool progress(double) override {
    peakAnonymousMB_ = std::max(peakAnonymousMB_, tavri::bench::residentAnonymousMB());
    return false;
  }
  void status(std::uint64_t, std::uint64_t, const std::string& text) override {
    if (text.rfind("Importing spectra of ", 0) == 0) ++sources_;
  }
  void warning(const std::string&) override {}
  void finished() override {}
  bool isCancelled() override { return false; }

  double peakAnonymousMB_ = 0.0;
  int sources_ = 0;
  std::string error_;

protected:
  void onError(const std::string& text) override { error_ = text; }
};

void ImportProjectRun(benchmark::State& state) {
  const bool processed = state.range(0) != 0;
  const tavri::bench::ImzmlBenchData data(processed, kProjectRunSpectra, kProjectRunBins, "import-project");
  data.readRaw();  // the same cache state as ImportRun
  const std::filesystem::path folder = data.imzmlPath() + ".project";
  std::filesystem::create_directories(folder);
  const auto target = folder / "imported.tvl";

  using namespace tavri::ms::importproject;
  ImportProject project("bench", folder);
  SourceDescription source("generated", SourceType::IMZML);
  source.setFile(data.imzmlPath());
  source.getParameters()->set("pixelSizeX", 50.0);
  source.getParameters()->set("pixelSizeY", 50.0);
  source.getParameters()->set("representationType", std::int32_t{0});
  project.addSource("0", source);
  project.getStorage().setType(StorageBuilderType::HDF5);
  project.getStorage().setFileName(target);
  ImportProjectFile file;
  file.addProject(project);
  file.save(folder / "bench.tvp");

  tavri::bench::resetPeakResident();
  ProjectRunMemory memory;
  std::string failure;
  std::string decided;
  for (auto _ : state) {
    ImportProjectFile loaded;
    loaded.load(folder / "bench.tvp");
    ImportProjectRunner runner;
    auto storage = runner.run(loaded.getProject(0), memory);
    state.PauseTiming();
    if (!storage) {
      failure = "import failed: " + memory.error_;
    } else {
      decided = storage->getGlobalMetaInformation().getValue("Import/Project");
      failure = storage->getSpectraGroups()->getSpectrum(kProjectRunSpectra - 1).size() == runner.getAxis().size()
                    ? ""
                    : "the last spectrum is not on the axis";
    }
    storage.reset();
    std::filesystem::remove(target);
    state.ResumeTiming();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  state.counters["spectra_per_s"] =
      benchmark::Counter(static_cast<double>(kProjectRunSpectra), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_anon_spectra_MB"] = memory.peakAnonymousMB_;
  state.counters["peak_rss_MB"] = tavri::bench::peakResidentMB();
  const bool compressed = decided.find("\"compression\": \"ON\"") != std::string::npos;
  const bool rebinned = decided.find("\"rebinningType\": \"None\"") == std::string::npos;
  state.SetLabel(std::to_string(kProjectRunSpectra) + " x " + std::to_string(kProjectRunBins) +
                 (processed ? " processed" : " continuous") + (compressed ? ", compressed" : ", uncompressed") +
                 (rebinned ? ", rebinned" : ", not rebinned"));
}
BENCHMARK(ImportProjectRun)->ArgName("processed")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
