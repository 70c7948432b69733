// The region importer: 10^3 regions of an exchange file, each a block of 10 × 10 spots, over a
// project of 400 × 250 = 10^5 spots, imported below a fresh copy of the root region each time
// (aim: 10 s). Every region tests all the spots of its parent, the worst case. The project is
// written once per process into a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GuiBenchProject.h"
#include "Importer/RegionImport/RegionImportModel.h"
#include "Importer/RegionImport/RegionImporter.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/io/ImportedRegion.h"
#include "tavri/ms/io/RegionImportData.h"

namespace {

// Times importRegions over a raster project that is built once and then shared by the iterations.
// The setup cuts the raster into square blocks and stores one outlined region per block in the
// import data. Each iteration hangs a new target region below the root, fills a model with the
// shared data and times only the import call. Afterwards it adds up the spots of the imported
// regions, so that the reported counters show what the import produced.
const std::uint64_t kRegionImportBenchWidth = 400;
const std::uint64_t kRegionImportBenchHeight = 250;
// Must divide the width and the height, or the edge spots fall in no block, and must be at least
// 2, because the step is computed by dividing by this value less one.
const std::uint64_t kRegionImportBenchBlock = 10;

struct RegionImportBenchProject : tavri::bench::GuiBenchProject {
  tavri::ms::RegionPtr root;
  tavri::ms::PolygonSet outline;
  tavri::ms::io::RegionImportDataPtr data;
};

// The world rectangle around one block, from its first spot to its last, half a step outside them.
tavri::ms::PolygonSet regionImportBenchBlock(const tavri::ms::Registration& registration, std::uint64_t first,
                                             std::uint64_t last) {
  const auto a = registration.getCoordinate(first);
  const auto b = registration.getCoordinate(last);
  // Ten spots in a row have nine gaps, hence the division by the block size less one. The step
  // keeps its sign, so the half-step margin points outwards even on an axis whose coordinates
  // fall.
  const double stepX = (b(0) - a(0)) / static_cast<double>(kRegionImportBenchBlock - 1);
  const double stepY = (b(1) - a(1)) / static_cast<double>(kRegionImportBenchBlock - 1);
  const double x0 = a(0) - stepX / 2;
  const double y0 = a(1) - stepY / 2;
  const double x1 = b(0) + stepX / 2;
  const double y1 = b(1) + stepY / 2;
  tavri::ms::PolygonSet set;
  set.addPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  return set;
}

RegionImportBenchProject& regionImportBenchProject() {
  return tavri::bench::guiBenchProject<RegionImportBenchProject>(
      "import.tvl", kRegionImportBenchWidth, kRegionImportBenchHeight, [](RegionImportBenchProject& made) {
        made.root = made.storage->getRootRegion();
        const auto registration = made.storage->getRegistration();
        made.outline = tavri::ms::polygonsFromSpots(registration, made.root->getSpots());
        made.root->setPolygons(made.outline);
        made.data = std::make_shared<tavri::ms::io::RegionImportData>();
        // Not a picture any loader reads: the importer only stores the bytes.
        made.data->setImage(std::vector<char>(1000, 'x'), ".png");
        for (std::uint64_t by = 0; by < kRegionImportBenchHeight / kRegionImportBenchBlock; ++by) {
          for (std::uint64_t bx = 0; bx < kRegionImportBenchWidth / kRegionImportBenchBlock; ++bx) {
            const std::uint64_t x = bx * kRegionImportBenchBlock;
            const std::uint64_t y = by * kRegionImportBenchBlock;
            const std::uint64_t first = y * kRegionImportBenchWidth + x;
            // Nine rows down and nine columns right, with spots numbered row by row: the block at
            // x = 10, y = 0 runs from spot 10 to 10 + 9 * 401 = 3619.
            const std::uint64_t last = first + (kRegionImportBenchBlock - 1) * (kRegionImportBenchWidth + 1);
            tavri::ms::MetaInformation meta;
            meta.setValue("name", "Block " + std::to_string(bx) + "." + std::to_string(by));
            made.data->addRegion(tavri::ms::io::ImportedRegion(regionImportBenchBlock(*registration, first, last),
                                                               meta, {}, {}));
          }
        }
      });
}

void RegionImportRegions(benchmark::State& state) {
  auto& project = regionImportBenchProject();
  int run = 0;
  std::uint64_t spots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RegionImportModel model;
    model.setStorage(project.storage);
    model.setImportData(project.data);
    model.setFileName("blocks");
    // The target takes over all the spots and the outline of the root, so each block is tested
    // against the full raster. The run number gives each iteration's target its own name, as the
    // earlier ones stay in the project.
    model.setTargetRegion(project.root->createSubRegionWithPolygons("Run " + std::to_string(run++),
                                                                    project.root->getSpots(), project.outline));
    model.setRoot(tavri::ms::io::ImportedRegion(project.outline, tavri::ms::MetaInformation(), {},
                                                project.data->getRegions()));
    tavri::NoCallback callback;
    state.ResumeTiming();
    importRegions(model, callback);
    state.PauseTiming();
    // Reset each time, so the counter reports the last iteration alone: 1000 blocks of 100 spots
    // should give 100000.
    spots = 0;
    for (const auto& region : std::dynamic_pointer_cast<tavri::ms::Region>(model.getTargetRegion())->getSubRegions()) {
      spots += region->getSpots().size();
    }
    // The timer has to run again before the loop goes on, since the next PauseTiming expects it
    // running.
    state.ResumeTiming();
  }
  state.counters["regions"] = static_cast<double>(project.data->getRegions().size());
  state.counters["spots"] = static_cast<double>(spots);
}
// The fixed count also limits how many imported trees pile up below the shared root.
BENCHMARK(RegionImportRegions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
