// The segmentation tool as the k-Means segmentation runs it: every spot of a project read and
// reduced to the maxima of 2 Da intervals, k-means with k = 10 (limit 1000 × (k − 1) passes),
// the labels stored in the project. Targets: on one thread (OMP_NUM_THREADS=1) at most the time
// of bench/reference/segmentation.py (h5py reading the same spectra in blocks of 16,
// np.maximum.reduceat, scikit-learn's Lloyd k-means from the same seeds), on all threads at
// most 0.7 of the script's time on all threads.
//
// The project (uncompressed) is written once into tavri-segmentation-bench/ of the bench folder
// (TAVRI_BENCH_FOLDER, else the temporary folder) and reused, so that the script reads the very
// same file; each run removes the labels it stored. The full size (10^5 spectra × 10^4 bins)
// takes 8 GB of disk: delete the folder afterwards. Sizes: TAVRI_BENCH_SEGMENTATION_SPECTRA
// (default 20000), TAVRI_BENCH_SEGMENTATION_BINS (10000), TAVRI_BENCH_SEGMENTATION_INTERVALS (500).
//   OMP_NUM_THREADS=1 TAVRI_BENCH_SEGMENTATION_SPECTRA=100000 build/bench/tavri_tools_bench --benchmark_filter=Segmentation
//   OMP_NUM_THREADS=1 /usr/bin/python3 bench/reference/segmentation.py --spectra 100000
//
// TAVRI_BENCH_SEGMENTATION_PROJECT names an existing project to segment instead (for example
// the import benchmark's 10^6 spectra, kept through TAVRI_BENCH_KEEP_PROJECT), its intervals
// side by side over the whole mass axis (TAVRI_BENCH_SEGMENTATION_INTERVALS of them).

#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>
#include <omp.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/BenchIntervals.h"
#include "bench/BenchStepClock.h"
#include "bench/ResidentMemory.h"
#include "bench/storage/BenchRasterProject.h"
#include "tavri/math/clustering/Kmeans.h"
#include "tavri/math/metrics/l2Norm.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/tools/ToolSegmentation.h"

namespace {

const std::uint64_t kSegmentationSpectra = tavri::bench::benchSize("TAVRI_BENCH_SEGMENTATION_SPECTRA", 20000);
const std::uint64_t kSegmentationBins = tavri::bench::benchSize("TAVRI_BENCH_SEGMENTATION_BINS", 10000);
const std::uint64_t kSegmentationIntervals = tavri::bench::benchSize("TAVRI_BENCH_SEGMENTATION_INTERVALS", 500);
constexpr std::size_t kSegmentationClusters = 10;

// The project of the storage benchmark's spectra on a raster 1000 spots wide, written once.
std::string segmentationProject() {
  const auto folder = tavri::bench::benchFolder() / "tavri-segmentation-bench";
  const auto file = folder / ("segmentation-" + std::to_string(kSegmentationSpectra) + "x" +
                              std::to_string(kSegmentationBins) + ".tvl");
  if (std::filesystem::exists(file)) return file.string();
  std::filesystem::create_directories(folder);
  const auto partial = folder / (file.filename().string() + ".partial");
  tavri::bench::buildBenchRasterProject(partial.string(), kSegmentationSpectra, kSegmentationBins, false);
  std::filesystem::rename(partial, file);
  return file.string();
}

// `count` intervals of equal width side by side from the first to the last m/z of the axis.
tavri::ms::MzRange::Range segmentationAxisIntervals(const tavri::ms::SpectraGroup& group, std::uint64_t count) {
  std::vector<double> axis;
  group.getGlobalMassAxis()->getPositions(axis);
  const double width = (axis.back() - axis.front()) / static_cast<double>(count);
  tavri::ms::MzRange::Range intervals;
  for (std::uint64_t i = 0; i < count; ++i) {
    const double first = axis.front() + width * static_cast<double>(i);
    intervals.emplace_back(first, i + 1 == count ? axis.back() : first + width);
  }
  return intervals;
}

// FNV-1a over every spot's label: two builds label alike where their hashes agree.
std::uint32_t segmentationLabelsHash(const std::shared_ptr<tavri::ms::StorageObject>& result, std::size_t spots) {
  const auto labels = std::dynamic_pointer_cast<tavri::ms::Labels>(result);
  if (!labels) return 0;
  labels->load();
  std::uint32_t hash = 2166136261U;
  for (std::size_t spot = 0; spot < spots; ++spot) {
    const std::uint64_t label = labels->getLabel(spot);
    for (int byte = 0; byte < 8; ++byte) {
      hash = (hash ^ static_cast<std::uint32_t>((label >> (8 * byte)) & 0xFFU)) * 16777619U;
    }
  }
  return hash;
}

void SegmentationKmeans(benchmark::State& state) {
  const char* project = std::getenv("TAVRI_BENCH_SEGMENTATION_PROJECT");
  const auto storage = tavri::ms::storage::hdf5::HDF5Storage::open(project ? std::string(project) : segmentationProject());
  // Intervals of 2 Da spread evenly over the mass axis, as the spot loader's benchmark takes them.
  const auto intervals = project ? segmentationAxisIntervals(*storage->getSpectraGroups(), kSegmentationIntervals)
                                 : tavri::bench::benchSpreadIntervals(kSegmentationIntervals, kSegmentationBins, 2.0);
  tavri::bench::BenchStepClock clock(11);
  double load = 0.0;
  double cluster = 0.0;
  double store = 0.0;
  std::size_t passes = 0;
  std::uint32_t labelsHash = 0;
  for (auto _ : state) {
    clock.reset();
    const auto kmeans = std::make_shared<tavri::math::clustering::Kmeans>(
        kSegmentationClusters, std::make_shared<tavri::math::metrics::l2Norm>(), nullptr);
    kmeans->setMaxIterations(1000 * (kSegmentationClusters - 1));
    tavri::ms::tools::ToolSegmentation tool(storage, storage->getSpectraGroups(), nullptr, {storage->getRootRegion()},
                                            intervals, "Segmentation", kmeans,
                                            tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM,
                                            tavri::ms::tools::ToolSegmentation::kSpectraOfSpots,
                                            tavri::ms::pipeline::SmoothingStrength::NONE);
    if (!tool.run(clock)) state.SkipWithError("the segmentation failed");
    state.PauseTiming();
    load = clock.seconds(1, 10);
    cluster = clock.seconds(10, 11);
    store = clock.seconds(11, 12);
    passes = kmeans->getIteration();
    labelsHash = segmentationLabelsHash(tool.getResult(), storage->getRootRegion()->getSpots().size());
    if (tool.getResult()) storage->removeObject(*tool.getResult());
    state.ResumeTiming();
  }
  state.counters["load_s"] = load;
  state.counters["cluster_s"] = cluster;
  state.counters["store_s"] = store;
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["labels_hash"] = static_cast<double>(labelsHash);
  state.counters["threads"] = omp_get_max_threads();
  state.counters["peak_rss_MB"] = tavri::bench::peakResidentMB();
  state.counters["spots"] = static_cast<double>(storage->getRootRegion()->getSpots().size());
  state.SetLabel((project ? std::string(project) : std::to_string(kSegmentationSpectra) + " x " + std::to_string(kSegmentationBins)) +
                 ", " + std::to_string(kSegmentationIntervals) + " intervals");
}
BENCHMARK(SegmentationKmeans)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
