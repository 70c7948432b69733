// The first opening of a project as the import writes it (10^5 spots, 10^4 regions: 100 below
// the root with 99 sub-regions each, no attributes, no mean spectra): the storage opened, then
// the update that gives every region its "Date" value, then flushed, as the program opens a file.
// A fresh copy of the project for every run. Counters: open_ms (HDF5Storage::open), migrate_ms
// (the update and its flush), close_ms. Aim: the program's whole first opening below 1 s. No
// reference: the index of the stored objects and the update are the program's own work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchFolder.h"
#include "bench/RegionTreeBenchProject.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/migration/StorageMigration.h"

namespace {

using ProjectFirstOpeningClock = std::chrono::steady_clock;

double projectFirstOpeningMs(ProjectFirstOpeningClock::time_point from, ProjectFirstOpeningClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void ProjectFirstOpening10000Regions(benchmark::State& state) {
  const tavri::bench::BenchFolder folder("tavri-first-opening-bench");
  const std::string pristine = tavri::bench::writeWindowBenchProject((folder.path() / "pristine.tvl").string(), 16);
  const std::string copy = (folder.path() / "run.tvl").string();
  double open = 0.0;
  double migrate = 0.0;
  double close = 0.0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(pristine, copy, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    const auto start = ProjectFirstOpeningClock::now();
    std::shared_ptr<tavri::ms::IStorage> storage = tavri::ms::storage::hdf5::HDF5Storage::open(copy);
    const auto opened = ProjectFirstOpeningClock::now();
    bool migrated = false;
    {
      tavri::ms::storage::migration::StorageMigration migration(storage);
      migrated = migration.isNeeded() && migration.run();
    }
    if (!migrated) {
      state.SkipWithError("the project needed no update or the update failed");
      break;
    }
    storage->flush();
    const auto updated = ProjectFirstOpeningClock::now();
    storage.reset();
    const auto closed = ProjectFirstOpeningClock::now();
    open += projectFirstOpeningMs(start, opened);
    migrate += projectFirstOpeningMs(opened, updated);
    close += projectFirstOpeningMs(updated, closed);
    std::fprintf(stderr, "run %d: open %.1f ms, migrate %.1f ms, close %.1f ms\n", runs,
                 projectFirstOpeningMs(start, opened), projectFirstOpeningMs(opened, updated),
                 projectFirstOpeningMs(updated, closed));
    ++runs;
  }
  if (runs == 0) return;
  state.counters["open_ms"] = open / runs;
  state.counters["migrate_ms"] = migrate / runs;
  state.counters["close_ms"] = close / runs;
}
BENCHMARK(ProjectFirstOpening10000Regions)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
