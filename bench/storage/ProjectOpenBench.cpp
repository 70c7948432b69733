// Opening a project loads every stored object. Targets: a project of 10,000 stored objects
// opens in under a second on the development machine; a chain of nested regions opens, and its
// regions are listed, in time linear in its depth (2,000 levels about as fast as 2,000 regions
// side by side), and every region's spots and outline are read in time linear in its depth too. The regions
// of the chain and of the flat project are named by ids of a UUID's length, as in real
// projects, so that anything that costs as much as a path is long shows. Reference:
// bench/reference/project_open.py walks the same layout with h5py.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchFolder.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace {

using tavri::ms::storage::hdf5::HDF5Storage;

// 10,000 objects besides the ones every project has: 100 regions with 99 sub-regions each.
constexpr int kProjectOpenParents = 100;
constexpr int kProjectOpenChildren = 99;

// 36 characters, as long as the UUID texts that name real objects.
std::string projectOpenId(int number) {
  char id[40];
  std::snprintf(id, sizeof(id), "00000000-0000-4000-8000-%012d", number);
  return id;
}

class ProjectOpenFile {
public:
  /// Shape: 0 for 100 regions with 99 sub-regions each, n > 0 for a chain of n nested regions, n < 0
  /// for -n regions side by side.
  explicit ProjectOpenFile(int shape) {
    tavri::test::TestProject project((folder_.path() / "large.tvl").string());
    project.spots(100, 100).bins(16);
    if (shape == 0) {
      for (int parent = 0; parent < kProjectOpenParents; ++parent) {
        const std::string parentId = "p" + std::to_string(parent);
        project.region("/Regions", parentId, "Parent " + std::to_string(parent), {0, 1, 2});
        for (int child = 0; child < kProjectOpenChildren; ++child) {
          project.region("/Regions/" + parentId, parentId + "c" + std::to_string(child), "Child", {1});
        }
      }
    }
    std::string parent = "/Regions";
    for (int level = 0; level < shape; ++level) {
      const std::string id = projectOpenId(level);
      project.region(parent, id, "Level", {1});
      parent += "/" + id;
    }
    for (int region = 0; region < -shape; ++region) project.region("/Regions", projectOpenId(region), "Flat", {1});
    fileName_ = project.write();
  }
  const std::string& fileName() const { return fileName_; }

private:
  tavri::bench::BenchFolder folder_{"tavri-open-bench"};
  std::string fileName_;
};

void projectOpenRepeatedly(benchmark::State& state, const ProjectOpenFile& file) {
  for (auto _ : state) {
    auto storage = HDF5Storage::open(file.fileName());
    benchmark::DoNotOptimize(storage.get());
    // Closing (flushing and closing the file) is not part of opening.
    state.PauseTiming();
    storage.reset();
    state.ResumeTiming();
  }
}

void ProjectOpenWith10000Objects(benchmark::State& state) {
  static const ProjectOpenFile file(0);
  projectOpenRepeatedly(state, file);
}
BENCHMARK(ProjectOpenWith10000Objects)->Unit(benchmark::kMillisecond)->Iterations(5);

// The argument is the depth of the chain; compare with ProjectOpenFlatRegions of as many regions.
void ProjectOpenRegionChain(benchmark::State& state) {
  const ProjectOpenFile file(static_cast<int>(state.range(0)));
  projectOpenRepeatedly(state, file);
}
BENCHMARK(ProjectOpenRegionChain)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Listing every region of the opened project (IStorage::getRegions); compare the chain of the
// argument's depth with ProjectListFlatRegions of as many regions.
void projectListRegions(benchmark::State& state, int shape) {
  const ProjectOpenFile file(shape);
  auto storage = HDF5Storage::open(file.fileName());
  for (auto _ : state) {
    const auto regions = storage->getRegions();
    if (regions.size() != static_cast<std::size_t>(std::abs(shape))) state.SkipWithError("regions missing");
    benchmark::DoNotOptimize(regions.data());
  }
}

void ProjectListRegionChain(benchmark::State& state) { projectListRegions(state, static_cast<int>(state.range(0))); }
BENCHMARK(ProjectListRegionChain)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void ProjectListFlatRegions(benchmark::State& state) { projectListRegions(state, -static_cast<int>(state.range(0))); }
BENCHMARK(ProjectListFlatRegions)->Arg(2000)->Unit(benchmark::kMillisecond);

// Reading every listed region's spots and outline, each from a freshly opened project (what a
// region tree's first showing asks); compare the chain with ProjectReadFlatRegions of as many.
void projectReadRegions(benchmark::State& state, int shape) {
  const ProjectOpenFile file(shape);
  for (auto _ : state) {
    state.PauseTiming();
    auto storage = HDF5Storage::open(file.fileName());
    const auto regions = storage->getRegions();
    state.ResumeTiming();
    std::size_t spots = 0;
    for (const auto& region : regions) {
      spots += storage->getSpotList(*region).size();
      benchmark::DoNotOptimize(storage->getPolygons(*region));
    }
    if (spots != regions.size()) state.SkipWithError("spots missing");
    state.PauseTiming();
    storage.reset();
    state.ResumeTiming();
  }
}

void ProjectReadRegionChain(benchmark::State& state) { projectReadRegions(state, static_cast<int>(state.range(0))); }
BENCHMARK(ProjectReadRegionChain)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void ProjectReadFlatRegions(benchmark::State& state) { projectReadRegions(state, -static_cast<int>(state.range(0))); }
BENCHMARK(ProjectReadFlatRegions)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void ProjectOpenFlatRegions(benchmark::State& state) {
  const ProjectOpenFile file(-static_cast<int>(state.range(0)));
  projectOpenRepeatedly(state, file);
}
BENCHMARK(ProjectOpenFlatRegions)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
