// The part of a project's first opening that scheduling the root region's mean spectrum costs
// the GUI thread: a MeanSpectrumTask made for the root region of the window benchmarks'
// project (10^5 spots, 10^4 regions), which takes the task's snapshot of the project, and the
// task let go again without running (its snapshot removed from the file). The project is
// opened once and brought up to date as the program's first opening does (every region gets
// its "Date" value), so the snapshot copies what the program's would. Aim: the whole first
// opening below 1 s (ProgramStartOpenFirstImage). No reference: the snapshot inside the project
// file is the program's own work. ProjectSnapshot10000Regions beside it compares the snapshot
// of everything with the one of the regions alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchFolder.h"
#include "bench/gui/BenchApplication.h"
#include "bench/gui/GuiBenchProject.h"
#include "src/Model/MeanSpectrumTask.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/migration/migrateStorage.h"

namespace {

// The opened project, written into a folder of its own and removed with the process.
class MeanSpectrumTaskBenchProject {
public:
  MeanSpectrumTaskBenchProject() {
    const std::string file = tavri::bench::writeWindowBenchProject((folder_.path() / "regions.tvl").string(), 1000);
    storage_ = tavri::ms::storage::hdf5::HDF5Storage::open(file);
    tavri::NoCallback quiet;
    tavri::ms::storage::migration::migrateStorage(storage_, quiet);
  }
  ~MeanSpectrumTaskBenchProject() { storage_.reset(); }
  const std::shared_ptr<tavri::ms::IStorage>& storage() const { return storage_; }

private:
  tavri::bench::BenchFolder folder_{"tavri-mean-task-bench"};
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

const MeanSpectrumTaskBenchProject& meanSpectrumTaskBenchProject() {
  static const MeanSpectrumTaskBenchProject project;
  return project;
}

void MeanSpectrumTaskSchedule10000Regions(benchmark::State& state) {
  const tavri::bench::BenchApplication application;
  const auto& storage = meanSpectrumTaskBenchProject().storage();
  const auto root = storage->getRootRegion();
  for (auto _ : state) {
    auto task = std::make_shared<MeanSpectrumTask>(root);
    benchmark::DoNotOptimize(task.get());
    state.PauseTiming();
    task.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(MeanSpectrumTaskSchedule10000Regions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The snapshot going when the task is let go; a finished task lets go of it on the worker.
void MeanSpectrumTaskRelease10000Regions(benchmark::State& state) {
  const tavri::bench::BenchApplication application;
  const auto& storage = meanSpectrumTaskBenchProject().storage();
  const auto root = storage->getRootRegion();
  for (auto _ : state) {
    state.PauseTiming();
    auto task = std::make_shared<MeanSpectrumTask>(root);
    state.ResumeTiming();
    task.reset();
  }
}
BENCHMARK(MeanSpectrumTaskRelease10000Regions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The snapshot alone, of everything (as the analyses take it; argument 0) and of the regions
// alone (as the mean-spectrum task of a region takes it; argument 1), taken and let go.
void ProjectSnapshot10000Regions(benchmark::State& state) {
  const auto& storage = meanSpectrumTaskBenchProject().storage();
  const auto contents = state.range(0) == 0 ? tavri::ms::IStorage::SnapshotContents::Everything
                                            : tavri::ms::IStorage::SnapshotContents::RegionsOnly;
  for (auto _ : state) {
    auto snapshot = storage->createSnapshot(contents);
    benchmark::DoNotOptimize(snapshot.get());
    snapshot.reset();
  }
}
BENCHMARK(ProjectSnapshot10000Regions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
