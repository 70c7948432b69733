// The report tables at their limits: one m/z result column (copying the arrays, finding the
// bins of 2500 intervals over 10^5 bins), the copy of a table of 2500 rows × 20 columns to
// text, and 10^3 checked regions entering a region table with the four columns of a
// three-class segmentation over 10^5 spots. Aims: a column ≤ 200 ms, the copy ≤ 500 ms, the
// regions ≤ 2 s.
//   build/bench/tavri_gui_bench --benchmark_filter=ReportTable
#include <benchmark/benchmark.h>

#include <QApplication>
#include <boost/numeric/interval.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ReportTable/MzReportTable/MzReportTable.h"
#include "ReportTable/MzReportTable/StorageObjectTableColumn.h"
#include "ReportTable/MzReportTable/StorageObjectTableModel.h"
#include "ReportTable/RegionReportTable/LabelTableColumn.h"
#include "ReportTable/RegionReportTable/RegionTableModel.h"
#include "ReportTable/ReportTableContext.h"
#include "bench/BenchFolder.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace {

constexpr std::size_t kReportTableBins = 100000;
constexpr std::size_t kReportTableIntervals = 2500;
constexpr std::uint64_t kReportTableRegions = 1000;
constexpr std::uint64_t kReportTableSpotsPerRegion = 100;

// Bins every 0.01 from 100; 2500 intervals of 0.3 spread over the axis.
struct ReportTableBenchArrays {
  ReportTableBenchArrays() {
    for (std::size_t k = 0; k < kReportTableBins; ++k) {
      axis.push_back(100 + 0.01 * static_cast<double>(k));
      values.push_back(static_cast<double>((k * 7919) % 1000) / 1000.0);
    }
    for (std::size_t i = 0; i < kReportTableIntervals; ++i) {
      const double centre = 100.2 + 0.4 * static_cast<double>(i);
      intervals.emplace_back(centre - 0.15, centre + 0.15);
    }
  }
  std::vector<double> axis;
  std::vector<double> values;
  tavri::ms::MzRange::Range intervals;
};

const ReportTableBenchArrays& reportTableArrays() {
  static const ReportTableBenchArrays arrays;
  return arrays;
}

// A project in a folder of its own, removed with it.
class ReportTableBenchProject {
 public:
  explicit ReportTableBenchProject(bool withRegions) {
    tavri::test::TestProject project((folder_.path() / "report.tvl").string());
    project.spots(kReportTableRegions, kReportTableSpotsPerRegion).bins(1);
    if (withRegions) {
      // Region r holds the spots r, r + 1000, r + 2000, ...: one column of the raster each.
      for (std::uint64_t r = 0; r < kReportTableRegions; ++r) {
        std::vector<std::uint64_t> spots;
        for (std::uint64_t k = 0; k < kReportTableSpotsPerRegion; ++k) spots.push_back(r + k * kReportTableRegions);
        project.region("Regions", "r" + std::to_string(r), "Region " + std::to_string(r), spots);
      }
    }
    storage_ = tavri::ms::storage::hdf5::HDF5Storage::open(project.write());
  }
  ~ReportTableBenchProject() { storage_.reset(); }
  const std::shared_ptr<tavri::ms::IStorage>& storage() const { return storage_; }

 private:
  tavri::bench::BenchFolder folder_{"tavri-reporttable-bench"};
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

void ReportTableMzColumn(benchmark::State& state) {
  const auto& arrays = reportTableArrays();
  for (auto _ : state) {
    StorageObjectTableColumn column("Maximum", "Result", 6, 'g', arrays.axis, arrays.values, arrays.intervals, 2);
    benchmark::DoNotOptimize(column);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kReportTableIntervals));
}
BENCHMARK(ReportTableMzColumn)->Unit(benchmark::kMillisecond);

// The widgets want an application object; the first benchmark that needs one makes it.
void reportTableApplication() {
  static int argc = 1;
  static char name[] = "tavri_gui_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> application;
  if (QApplication::instance() == nullptr) application = std::make_unique<QApplication>(argc, argv);
}

void ReportTableMzCopy(benchmark::State& state) {
  reportTableApplication();
  const auto& arrays = reportTableArrays();
  ReportTableBenchProject project(false);
  const auto range = project.storage()->addMzRange(arrays.intervals, tavri::ms::ObjectName("Rows"));
  MzReportTable table;
  table.setContext(ReportTableContext(project.storage(), tavri::ms::Quantity(0.0, tavri::ms::QuantityUnit::DALTON),
                                      nullptr, nullptr));
  table.onMzRangeChanged(range);
  auto* model = table.getModel();
  // Every content type but the rating and the extra values, over again.
  const int types[] = {0, 1, 2, 3, 4, 5, 7, 8};
  for (int k = 0; model->columnCount() < 20; ++k) {
    model->addColumn(new StorageObjectTableColumn("Column", "Result", 6, k % 2 ? 'f' : 'g', arrays.axis, arrays.values,
                                                  model->getIntervals(), types[k % 8]));
  }
  if (model->rowCount() != static_cast<int>(kReportTableIntervals)) state.SkipWithError("wrong row count");
  for (auto _ : state) {
    const QString text = table.tableText();
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kReportTableIntervals) * 20);
}
BENCHMARK(ReportTableMzCopy)->Unit(benchmark::kMillisecond);

void ReportTableRegionLabels(benchmark::State& state) {
  ReportTableBenchProject project(true);
  const auto& storage = project.storage();
  const std::uint64_t spotCount = kReportTableRegions * kReportTableSpotsPerRegion;
  std::vector<std::uint64_t> spots(spotCount);
  std::vector<std::uint64_t> values(spotCount);
  for (std::uint64_t spot = 0; spot < spotCount; ++spot) {
    spots[spot] = spot;
    values[spot] = spot % 3;
  }
  // The last tenth of the spots stays unlabelled.
  spots.resize(spotCount - spotCount / 10);
  values.resize(spots.size());
  const auto labels = storage->addLabels(tavri::ms::ObjectName("Segmentation"), values, spots);
  labels->load();
  tavri::ms::AbstractRegionPtrList regions;
  for (const auto& region : storage->getRootRegion()->getSubRegions()) regions.push_back(region);
  if (regions.size() != kReportTableRegions) state.SkipWithError("wrong region count");
  RegionTableModel model;
  for (const std::uint64_t value :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, tavri::ms::Labels::kNoLabel}) {
    model.addColumn(new LabelTableColumn(model.getRegions(), labels, value, &model));
  }
  for (auto _ : state) {
    for (const auto& region : regions) model.addRegion(region);
    state.PauseTiming();
    model.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kReportTableRegions));
}
BENCHMARK(ReportTableRegionLabels)->Unit(benchmark::kMillisecond);

}  // namespace
