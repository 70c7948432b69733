// Showing a segmentation: LabelsModel::setLabels of 20 classes over 10^5 spots (reading the
// class values and spot list from the project, taking the classes, the colour map reset, the
// log lines through the program's sink), and the per-class counts the side panel asks for.
// Reference: bench/reference/labels_model.py reads the same two datasets with h5py and takes
// the classes and counts with NumPy.
//   build/bench/tavri_gui_bench --benchmark_filter=Labels
//   /usr/bin/python3 bench/reference/labels_model.py
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "src/Model/LabelsModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace {

constexpr std::uint64_t kLabelsBenchWidth = 1000;
constexpr std::uint64_t kLabelsBenchHeight = 100;
constexpr std::uint64_t kLabelsBenchClasses = 20;

// A project of 10^5 spots with one labels object; the file goes with the fixture.
class LabelsBenchProject {
public:
  LabelsBenchProject() {
    const std::string file = tavri::test::TestProject((folder_.path() / "labels.tvl").string())
                                 .spots(kLabelsBenchWidth, kLabelsBenchHeight)
                                 .bins(1)
                                 .write();
    storage_ = tavri::ms::storage::hdf5::HDF5Storage::open(file);
    const std::uint64_t count = kLabelsBenchWidth * kLabelsBenchHeight;
    std::vector<std::uint64_t> spots(count);
    std::vector<std::uint64_t> values(count);
    // Classes in bands of rows, as a segmentation gives them, not one spot in turn.
    for (std::uint64_t spot = 0; spot < count; ++spot) {
      spots[spot] = spot;
      values[spot] = (spot / kLabelsBenchWidth) * kLabelsBenchClasses / kLabelsBenchHeight;
    }
    labels_ = storage_->addLabels(tavri::ms::ObjectName("Segmentation"), values, spots);
  }
  ~LabelsBenchProject() {
    labels_.reset();
    storage_.reset();
  }

  const std::shared_ptr<tavri::ms::Labels>& labels() const { return labels_; }

private:
  tavri::bench::BenchFolder folder_{"tavri-labels-bench"};
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::Labels> labels_;
};

void LabelsSetLabels(benchmark::State& state) {
  LabelsBenchProject project;
  LabelsModel model("Labels", nullptr);
  for (auto _ : state) {
    model.setLabels(project.labels());
    state.PauseTiming();
    if (model.getClasses().size() != kLabelsBenchClasses) state.SkipWithError("wrong class count");
    model.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLabelsBenchWidth * kLabelsBenchHeight));
}
BENCHMARK(LabelsSetLabels)->Unit(benchmark::kMillisecond);

void LabelsClassSizes(benchmark::State& state) {
  LabelsBenchProject project;
  LabelsModel model("Labels", nullptr);
  model.setLabels(project.labels());
  for (auto _ : state) benchmark::DoNotOptimize(model.getClassSizes());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLabelsBenchWidth * kLabelsBenchHeight));
}
BENCHMARK(LabelsClassSizes)->Unit(benchmark::kMillisecond);

}  // namespace
