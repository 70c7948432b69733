// Opening a raw-data sequence of 10^5 spots and 20 regions (10 areas, 10 ROIs) through the tests'
// stand-in reader library: the placement visits every spot once per region. Reports seconds per
// open. The sequence and its data set are written once to
// $TAVRI_BENCH_FOLDER/tavri-oxra-<n>/ (default the temporary folder); TAVRI_BENCH_OXRA_SPOTS
// changes n. No reference: no other library places spots on these regions.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchEnvironment.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/importer/dornet/CSpectraAccess.h"
#include "tavri/ms/importer/dornet/OxraSource.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"

namespace {

constexpr int kOxraBenchAreas = 10;

// Area k covers the grid columns 100 k to 100 k + 99 and rows 0 to 99 (world 50 per step); ROI k
// the middle of area k. The spots fill the areas row by row.
std::string writeOxraBenchSequence(std::uint64_t spots) {
  const auto folder = tavri::bench::benchFolder() / ("tavri-oxra-" + std::to_string(spots));
  const auto path = (folder / "run.qsx").string();
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(folder);
  tavri::ms::importer::dornet::test::SequenceFixture fixture(folder.string());
  for (int k = 0; k < kOxraBenchAreas; ++k) {
    const auto left = std::to_string(k * 5000);
    const auto right = std::to_string((k + 1) * 5000);
    fixture.area(R"(SpectrumColor="a" Type="0")", "50,50", {left + ",0", right + ",-5000"});
  }
  for (int k = 0; k < kOxraBenchAreas; ++k) {
    fixture.roi(R"(SpectrumColor="r" Type="0")",
                {std::to_string(k * 5000 + 1000) + ",-1000", std::to_string(k * 5000 + 4000) + ",-4000"});
  }
  fixture.reserveSpectra(spots);
  const std::uint64_t perArea = (spots + kOxraBenchAreas - 1) / kOxraBenchAreas;
  for (std::uint64_t i = 0; i < spots; ++i) {
    const auto area = i / perArea;
    const auto inArea = i % perArea;
    fixture.spectrum("R" + std::to_string(area) + "X" + std::to_string(area * 100 + inArea % 100) + "Y" +
                         std::to_string(inArea / 100),
                     {{100.0, 1.0}, {200.0, 2.0}, {300.0, 3.0}});
  }
  fixture.write();
  return path;
}

void OxraSourceOpen(benchmark::State& state) {
  const auto spots = tavri::bench::benchSize("TAVRI_BENCH_OXRA_SPOTS", 100000);
  if (std::string(TAVRI_OXRA_DOUBLE).empty()) {
    state.SkipWithError("the stand-in reader library is built with the tests");
    return;
  }
  ::setenv(XOVA::MALDIImg::CSpectraAccess::kLibraryOverride, TAVRI_OXRA_DOUBLE, 1);
  const auto path = writeOxraBenchSequence(spots);
  std::uint64_t placed = 0;
  for (auto _ : state) {
    tavri::NoCallback callback;
    tavri::ms::importer::dornet::OxraSource source(path, callback);
    placed = source.getRegions()[0]->getSpots().size();
    benchmark::DoNotOptimize(placed);
  }
  state.counters["spots"] = static_cast<double>(spots);
  state.counters["regions"] = 2 * kOxraBenchAreas;
  state.counters["area0Spots"] = static_cast<double>(placed);
}
BENCHMARK(OxraSourceOpen)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
