// Opening a project loads every stored object. Target: a project of 10,000 stored objects
// opens in under a second on the development machine.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace {

using tavri::ms::storage::hdf5::HDF5File;
using tavri::ms::storage::hdf5::HDF5Storage;
using tavri::ms::storage::hdf5::Hdf5Path;

// 10,000 objects besides the ones every project has: 100 regions with 99 sub-regions each.
constexpr int kProjectOpenParents = 100;
constexpr int kProjectOpenChildren = 99;

class ProjectOpenFile {
public:
  ProjectOpenFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavri-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    tavri::test::TestProject project((folder_ / "large.tvl").string());
    project.spots(100, 100).bins(16);
    for (int parent = 0; parent < kProjectOpenParents; ++parent) {
      const std::string parentId = "p" + std::to_string(parent);
      project.region("/Regions", parentId, "Parent " + std::to_string(parent), {0, 1, 2});
      for (int child = 0; child < kProjectOpenChildren; ++child) {
        project.region("/Regions/" + parentId, parentId + "c" + std::to_string(child), "Child", {1});
      }
    }
    fileName_ = project.write();
  }
  ~ProjectOpenFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& fileName() const { return fileName_; }

private:
  std::filesystem::path folder_;
  std::string fileName_;
};

void ProjectOpenWith10000Objects(benchmark::State& state) {
  static const ProjectOpenFile file;
  for (auto _ : state) {
    auto storage = HDF5Storage::create(std::make_shared<HDF5File>(file.fileName(), false), Hdf5Path());
    benchmark::DoNotOptimize(storage.get());
    // Closing (flushing and closing the file) is not part of opening.
    state.PauseTiming();
    storage.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(ProjectOpenWith10000Objects)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
