// The first opening of a project as the import writes it (10^5 spots, 10^4 regions: 100 below
// the root with 99 sub-regions each, no attributes, no mean spectra): the storage opened, then
// the update that gives every region its "Date" value, then flushed, as the program opens a file.
// A fresh copy of the project for every run. Counters: open_ms (HDF5Storage::open), migrate_ms
// (the update and its flush), close_ms. Aim: the program's whole first opening below 1 s.
// Reference: bench/reference/first_opening.py, the same HDF5 work on the same file. With
// TAVRI_BENCH_FIRST_OPENING_KEEP=<folder> the project before the first run (pristine.tvl) and
// after it (opened.tvl) stay in that folder, for the script and for h5dump.
// ProjectFirstOpeningPieces10000Regions times the same opening piece by piece as the script
// does, and then the mean-spectrum task's snapshot of the regions and its flush; it keeps the
// project with its snapshot (snapshot.tvl). Its first run is also given alone (first_open_ms and
// so on, with the pages each piece took fresh from the kernel, first_open_faults and so on): the
// program opens a project in a fresh heap, as that run does; the later runs find the heap the
// run before left, whose many freed blocks slow malloc down and need no new pages.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The pages the process has taken from the kernel so far (minor faults).
long projectFirstOpeningFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A copy of the file under that name in the folder of TAVRI_BENCH_FIRST_OPENING_KEEP, if set.
void keepFirstOpeningFile(const char* keep, const std::string& file, const char* name) {
  if (keep == nullptr) return;
  std::filesystem::create_directories(keep);
  std::filesystem::copy_file(file, std::filesystem::path(keep) / name, std::filesystem::copy_options::overwrite_existing);
}

// The update a first opening runs; false when none was needed or it failed.
bool updateFirstOpening(const std::shared_ptr<tavri::ms::IStorage>& storage) {
  tavri::ms::storage::migration::StorageMigration migration(storage);
  return migration.isNeeded() && migration.run();
}

// The project written once into its folder (and kept as pristine.tvl if asked), and the name of
// the copy every run opens.
struct FirstOpeningProject {
  explicit FirstOpeningProject(const char* folderName)
      : folder(folderName),
        pristine(tavri::bench::writeWindowBenchProject((folder.path() / "pristine.tvl").string(), 16)),
        copy((folder.path() / "run.tvl").string()),
        keep(std::getenv("TAVRI_BENCH_FIRST_OPENING_KEEP")) {
    keepFirstOpeningFile(keep, pristine, "pristine.tvl");
  }
  const tavri::bench::BenchFolder folder;
  const std::string pristine;
  const std::string copy;
  const char* const keep;
};

void ProjectFirstOpening10000Regions(benchmark::State& state) {
  const FirstOpeningProject project("tavri-first-opening-bench");
  const std::string& pristine = project.pristine;
  const std::string& copy = project.copy;
  const char* keep = project.keep;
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
    if (!updateFirstOpening(storage)) {
      state.SkipWithError("the project needed no update or the update failed");
      break;
    }
    storage->flush();
    const auto updated = ProjectFirstOpeningClock::now();
    storage.reset();
    const auto closed = ProjectFirstOpeningClock::now();
    if (runs == 0) keepFirstOpeningFile(keep, copy, "opened.tvl");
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

void ProjectFirstOpeningPieces10000Regions(benchmark::State& state) {
  const FirstOpeningProject project("tavri-first-opening-pieces-bench");
  const std::string& pristine = project.pristine;
  const std::string& copy = project.copy;
  const char* keep = project.keep;
  constexpr int kPieces = 5;
  const char* const names[kPieces] = {"open_ms", "update_ms", "flush_ms", "snapshot_ms", "snapshot_flush_ms"};
  double sums[kPieces] = {};
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(pristine, copy, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    ProjectFirstOpeningClock::time_point marks[kPieces + 1];
    long faults[kPieces + 1];
    const auto mark = [&](int piece) {
      marks[piece] = ProjectFirstOpeningClock::now();
      faults[piece] = projectFirstOpeningFaults();
    };
    mark(0);
    std::shared_ptr<tavri::ms::IStorage> storage = tavri::ms::storage::hdf5::HDF5Storage::open(copy);
    mark(1);
    if (!updateFirstOpening(storage)) {
      state.SkipWithError("the project needed no update or the update failed");
      break;
    }
    mark(2);
    storage->flush();
    mark(3);
    auto snapshot = storage->createSnapshot(tavri::ms::IStorage::SnapshotContents::RegionsOnly);
    mark(4);
    snapshot->flush();
    mark(5);
    state.PauseTiming();
    if (runs == 0) keepFirstOpeningFile(keep, copy, "snapshot.tvl");
    snapshot.reset();
    storage.reset();
    state.ResumeTiming();
    // One line of times (bench/reference/first_opening.py reads it), one of fresh pages.
    std::string pages = "fresh pages " + std::to_string(runs) + ":";
    std::fprintf(stderr, "pieces %d:", runs);
    for (int piece = 0; piece < kPieces; ++piece) {
      const double ms = projectFirstOpeningMs(marks[piece], marks[piece + 1]);
      const long fresh = faults[piece + 1] - faults[piece];
      const std::string name(names[piece], std::strlen(names[piece]) - 3);
      sums[piece] += ms;
      if (runs == 0) {
        state.counters["first_" + name + "_ms"] = ms;
        state.counters["first_" + name + "_faults"] = static_cast<double>(fresh);
      }
      std::fprintf(stderr, " %s %.1f", names[piece], ms);
      pages += " " + name + " " + std::to_string(fresh);
    }
    std::fprintf(stderr, "\n%s\n", pages.c_str());
    ++runs;
  }
  if (runs == 0) return;
  for (int piece = 0; piece < kPieces; ++piece) state.counters[names[piece]] = sums[piece] / runs;
}
BENCHMARK(ProjectFirstOpeningPieces10000Regions)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
