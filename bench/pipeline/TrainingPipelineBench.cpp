// Training an LDA classifier through the training pipeline, beside its parts done directly:
// the plain read pass (blocks of 16 spots, as ProjectReadAllSpectra in the storage benchmark),
// the pipeline's read pass (spectra group reader and observation collector: reading, the
// normalisation and the reduction to intervals) and the trainer called on the same matrix.
// Targets: the pipeline's read pass within the plain read pass plus the interval reduction;
// everything the pipeline does beyond reading and training (its copies of the observation
// matrix, the classification of the training spots, the writers) under 10 % of the training;
// peak resident memory reported in multiples of the observation matrix, with no copy beyond
// the collector's matrix, the observation iterator's copy and its clone, and the trainer's
// scaled copy.
//
// The full size (10^5 spots × 10^4 bins, 1000 intervals: a matrix of 800 MB, a project of
// 4 GB) takes several minutes to build and about 5 GB of memory; the default is smaller.
// Choose the size with TAVRI_BENCH_TRAINING_SPECTRA, TAVRI_BENCH_TRAINING_BINS and
// TAVRI_BENCH_TRAINING_INTERVALS, for example
//   TAVRI_BENCH_TRAINING_SPECTRA=100000 build/bench/tavri_pipeline_bench
// and the folder with TAVRI_BENCH_FOLDER (default: the system's temporary folder). The project
// is built once per run and removed at the end.

#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/BenchIntervals.h"
#include "bench/ResidentMemory.h"
#include "bench/storage/BenchRasterProject.h"
#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/math/SampleMatrix.h"
#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/ObservationCollector.h"
#include "tavri/ms/pipeline/SpectraGroupReader.h"
#include "tavri/ms/pipeline/Training.h"
#include "tavri/ms/pipeline/TrainingSetToSpotList.h"
#include "tavri/ms/pipeline/computeIntervalIntensities.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace {

using tavri::ms::storage::hdf5::HDF5File;
using tavri::ms::storage::hdf5::HDF5Storage;
using tavri::ms::storage::hdf5::Hdf5Path;
using TrainingBenchRegions = std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>;

const std::uint64_t kTrainingBenchSpectra = tavri::bench::benchSize("TAVRI_BENCH_TRAINING_SPECTRA", 20000);
const std::uint64_t kTrainingBenchBins = tavri::bench::benchSize("TAVRI_BENCH_TRAINING_BINS", 10000);
const std::uint64_t kTrainingBenchIntervals = tavri::bench::benchSize("TAVRI_BENCH_TRAINING_INTERVALS", 1000);
constexpr std::uint64_t kTrainingBenchRasterWidth = 1000;


double trainingBenchMatrixMB() {
  return static_cast<double>(kTrainingBenchSpectra * kTrainingBenchIntervals * sizeof(double)) / 1048576.0;
}

// The storage benchmark's spectra on a raster 1000 spots wide; the regions "Left" and "Right"
// (x below or from 500) and a normalization whose factors change from spot to spot. Removed with
// its folder at the end of the run.
struct TrainingBenchProject {
  std::filesystem::path folder;
  std::string file;
  ~TrainingBenchProject() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

const TrainingBenchProject& trainingBenchProject() {
  static std::unique_ptr<TrainingBenchProject> project;
  if (project) return *project;
  std::string pattern = (tavri::bench::benchFolder() / "tavri-training-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  project = std::make_unique<TrainingBenchProject>();
  project->folder = pattern;
  project->file = (project->folder / "training.tvl").string();
  const std::shared_ptr<tavri::ms::IStorage> storage = tavri::bench::buildBenchRasterProject(
      project->file, kTrainingBenchSpectra, kTrainingBenchBins, false, kTrainingBenchRasterWidth);
  std::vector<std::uint64_t> left;
  std::vector<std::uint64_t> right;
  std::vector<double> factors;
  for (std::uint64_t k = 0; k < kTrainingBenchSpectra; ++k) {
    (k % kTrainingBenchRasterWidth < kTrainingBenchRasterWidth / 2 ? left : right).push_back(k);
    factors.push_back(1.0 + static_cast<double>(k % 7) / 7.0);
  }
  const auto root = storage->getRootRegion();
  storage->addRegion(*root, tavri::ms::ObjectName("Left"), left, tavri::ms::PolygonSet());
  storage->addRegion(*root, tavri::ms::ObjectName("Right"), right, tavri::ms::PolygonSet());
  storage->addNormalization(tavri::ms::ObjectName("Steps"), factors, 1.0);
  storage->flush();
  return *project;
}

struct TrainingBenchOpened {
  std::shared_ptr<tavri::ms::IStorage> storage;
  std::vector<TrainingBenchRegions> trainingSet;
  std::shared_ptr<tavri::ms::Normalization> normalization;
};

TrainingBenchOpened trainingBenchOpen() {
  TrainingBenchOpened opened;
  opened.storage = HDF5Storage::create(std::make_shared<HDF5File>(trainingBenchProject().file, false), Hdf5Path());
  for (const auto& region : opened.storage->getRootRegion()->getSubRegions()) {
    opened.trainingSet.push_back({region});
  }
  opened.normalization = opened.storage->getNormalizations().front();
  return opened;
}

// Intervals of 1 Da spread evenly over the mass axis.
tavri::ms::MzRange::Range trainingBenchIntervals() {
  return tavri::bench::benchSpreadIntervals(kTrainingBenchIntervals, kTrainingBenchBins, 1.0);
}

void trainingBenchLabel(benchmark::State& state) {
  state.SetLabel(std::to_string(kTrainingBenchSpectra) + " x " + std::to_string(kTrainingBenchBins) + ", " +
                 std::to_string(kTrainingBenchIntervals) + " intervals");
  state.counters["matrix_MB"] = trainingBenchMatrixMB();
}

// What a run of reading added to the resident memory at its peak, in observation matrices.
void trainingBenchPeak(benchmark::State& state, double before) {
  const double peak = tavri::bench::peakResidentMB();
  state.counters["peak_rss_MB"] = peak;
  state.counters["peak_growth_in_matrices"] = (peak - before) / trainingBenchMatrixMB();
}

// The plain read pass on this project: every spectrum in blocks of 16 spots.
void TrainingReadAllSpectra(benchmark::State& state) {
  const TrainingBenchOpened opened = trainingBenchOpen();
  const auto group = opened.storage->getSpectraGroups();
  tavri::ms::ColumnMajorIntensityBlock block;
  for (auto _ : state) {
    for (std::uint64_t first = 0; first < kTrainingBenchSpectra; first += 16) {
      group->getSpectra(block, first, std::min(first + 15, kTrainingBenchSpectra - 1));
      benchmark::DoNotOptimize(block.data().begin());
    }
  }
  trainingBenchLabel(state);
}
BENCHMARK(TrainingReadAllSpectra)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The plain read pass with every spectrum normalised and reduced to the intervals as it is read,
// into one reused vector: the aim of the pipeline's read pass, which also fills its matrix.
void TrainingReadAndReduce(benchmark::State& state) {
  const TrainingBenchOpened opened = trainingBenchOpen();
  const auto group = opened.storage->getSpectraGroups();
  const std::vector<tavri::ms::MassIndexRange> ranges =
      tavri::ms::pipeline::findIntervalRanges(*group, trainingBenchIntervals());
  const std::vector<double> norms = opened.normalization->getValues();
  tavri::ms::ColumnMajorIntensityBlock block;
  boost::numeric::ublas::vector<double> reduced;
  for (auto _ : state) {
    for (std::uint64_t first = 0; first < kTrainingBenchSpectra; first += 16) {
      group->getSpectra(block, first, std::min(first + 15, kTrainingBenchSpectra - 1));
      for (std::size_t column = 0; column < block.size2(); ++column) {
        tavri::ms::pipeline::computeIntervalIntensities(&block.data()[column * block.size1()], block.size1(),
                                                        1.0 / norms[first + column], ranges,
                                                        tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM, reduced);
        benchmark::DoNotOptimize(&reduced[0]);
      }
    }
  }
  trainingBenchLabel(state);
}
BENCHMARK(TrainingReadAndReduce)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The training's read pass (its items 7, 8 and 10): the observation matrix of the training
// spots, normalised and reduced to the intervals.
tavri::math::SampleMatrix trainingBenchObservations(const TrainingBenchOpened& opened,
                                                   std::vector<unsigned long long>& classes) {
  using namespace tavri::ms::pipeline;
  TrainingSetToSpotList spots;
  SpectraGroupReader reader;
  ObservationCollector collector;
  InputPort<tavri::math::SampleMatrix> observations;
  InputPort<std::vector<unsigned long long>> classesOut;
  connectPorts(spots.spotsOutput_, reader.spotsInput_);
  connectPorts(spots.classesOutput_, classesOut);
  connectPorts(reader.spectraOutput_, collector.spectraInput_);
  connectPorts(collector.observationsOutput_, observations);
  setInputValue(opened.trainingSet, spots.trainingSetInput_);
  setInputValue(opened.storage->getSpectraGroups(), reader.spectraGroupInput_);
  setInputValue(opened.normalization, reader.normalizationInput_);
  setInputValue(trainingBenchIntervals(), reader.intervalsInput_);
  setInputValue(IntervalProcessingMode::MAXIMUM, reader.intervalProcessingModeInput_);
  setInputValue(opened.normalization->getTargetValue(), reader.targetNormalizationInput_);
  tavri::NoCallback callback;
  spots.run(callback);
  reader.run(callback);
  collector.run(callback);
  classes = classesOut.takeValue();
  return observations.takeValue();
}

void TrainingReadPass(benchmark::State& state) {
  const TrainingBenchOpened opened = trainingBenchOpen();
  double before = 0.0;
  for (auto _ : state) {
    before = tavri::bench::residentMB();
    if (!tavri::bench::resetPeakResident()) state.SkipWithError("cannot reset the peak resident memory");
    std::vector<unsigned long long> classes;
    const tavri::math::SampleMatrix matrix = trainingBenchObservations(opened, classes);
    benchmark::DoNotOptimize(&matrix(0, 0));
  }
  trainingBenchLabel(state);
  trainingBenchPeak(state, before);
}
BENCHMARK(TrainingReadPass)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The trainer alone on the matrix the read pass gives, fitted scaling and all, as the
// cross-validation item calls it.
void TrainingTrainerDirect(benchmark::State& state) {
  const TrainingBenchOpened opened = trainingBenchOpen();
  std::vector<unsigned long long> classes;
  const tavri::math::SampleMatrix matrix = trainingBenchObservations(opened, classes);
  const std::vector<std::uint64_t> groups(classes.begin(), classes.end());
  const boost::numeric::ublas::vector<double> values(matrix.size2(), 0.5);
  double before = 0.0;
  for (auto _ : state) {
    before = tavri::bench::residentMB();
    if (!tavri::bench::resetPeakResident()) state.SkipWithError("cannot reset the peak resident memory");
    const auto scaling = std::make_shared<tavri::math::scaling::UnitVarianceScaling>();
    scaling->fit(matrix);
    tavri::math::classification::LDATrainer trainer;
    benchmark::DoNotOptimize(&trainer.train(matrix, groups, values, scaling));
  }
  trainingBenchLabel(state);
  trainingBenchPeak(state, before);
}
BENCHMARK(TrainingTrainerDirect)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The CPU time of the calling thread: the pipeline's own steps run on it alone, so on a loaded
// machine this is the figure to compare (the trainer's BLAS threads are not in it).
double trainingBenchThreadSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Notes when each step of the pipeline begins ("Running step N of M"), in wall-clock and in the
// thread's CPU time, so that its phases can be timed apart.
class TrainingBenchStepClock : public tavri::Callback {
public:
  bool progress(double) override { return false; }
  void status(std::uint64_t step, std::uint64_t, const std::string& text) override {
    if (text.rfind("Running step ", 0) == 0) {
      starts_.emplace(step, std::chrono::steady_clock::now());
      cpuStarts_.emplace(step, trainingBenchThreadSeconds());
    }
  }
  void warning(const std::string& text) override { std::fprintf(stderr, "training: %s\n", text.c_str()); }
  void finished() override {
    end_ = std::chrono::steady_clock::now();
    cpuEnd_ = trainingBenchThreadSeconds();
  }
  bool isCancelled() override { return false; }

  // Seconds from the start of step `from` to the start of step `to` (the end past the last).
  double seconds(std::uint64_t from, std::uint64_t to) const {
    const auto begin = starts_.find(from);
    if (begin == starts_.end()) return 0.0;
    const auto stop = starts_.count(to) > 0 ? starts_.at(to) : end_;
    return std::chrono::duration<double>(stop - begin->second).count();
  }
  // The same in the thread's CPU time.
  double cpuSeconds(std::uint64_t from, std::uint64_t to) const {
    const auto begin = cpuStarts_.find(from);
    if (begin == cpuStarts_.end()) return 0.0;
    return (cpuStarts_.count(to) > 0 ? cpuStarts_.at(to) : cpuEnd_) - begin->second;
  }

protected:
  void onError(const std::string& text) override { std::fprintf(stderr, "training: %s\n", text.c_str()); }

private:
  std::map<std::uint64_t, std::chrono::steady_clock::time_point> starts_;
  std::map<std::uint64_t, double> cpuStarts_;
  std::chrono::steady_clock::time_point end_;
  double cpuEnd_ = 0.0;
};

void TrainingPipelineLda(benchmark::State& state) {
  const TrainingBenchOpened opened = trainingBenchOpen();
  TrainingBenchStepClock clock;
  double before = 0.0;
  int run = 0;
  for (auto _ : state) {
    using namespace tavri::ms::pipeline;
    Training training;
    setInputValue(opened.storage, training.storageIn);
    setInputValue(opened.storage->getSpectraGroups(), training.spectraGroupIn);
    setInputValue(opened.trainingSet, training.trainingSetIn);
    setInputValue(trainingBenchIntervals(), training.intervalsIn);
    setInputValue("Bench " + std::to_string(run++), training.saveNameIn);
    setInputValue(std::shared_ptr<tavri::math::classification::ITrainer>(
                      std::make_shared<tavri::math::classification::LDATrainer>()),
                  training.trainerIn);
    setInputValue(CrossValidation::Mode::NONE, training.cvModeIn);
    setInputValue(std::shared_ptr<tavri::math::scaling::IScaling>(
                      std::make_shared<tavri::math::scaling::UnitVarianceScaling>()),
                  training.scalingIn);
    setInputValue(opened.storage, training.resultStorageIn);
    setInputValue(ProjectionSpectraIteratorProxy::Mode::NONE, training.projectionModeIn);
    setInputValue(opened.normalization, training.normalizationIn);
    setInputValue(IntervalProcessingMode::MAXIMUM, training.intervalProcessingModeIn);
    InputPort<std::vector<std::shared_ptr<tavri::ms::StorageObject>>> created;
    connectPorts(training.objectsOut, created);
    before = tavri::bench::residentMB();
    if (!tavri::bench::resetPeakResident()) state.SkipWithError("cannot reset the peak resident memory");
    training.run(clock);
    if (!created.hasValue()) state.SkipWithError("the training stored nothing");
  }
  trainingBenchLabel(state);
  trainingBenchPeak(state, before);
  // Steps 8 to 10: reader, projection (none), collector; step 12: cross-validation and training.
  const double read = clock.seconds(8, 11);
  const double train = clock.seconds(12, 13);
  const double rest = clock.seconds(1, 22) - read - train;
  state.counters["read_s"] = read;
  state.counters["train_s"] = train;
  state.counters["rest_s"] = rest;
  state.counters["rest_pct_of_train"] = train > 0 ? 100.0 * rest / train : 0.0;
  state.counters["classify_s"] = clock.seconds(13, 15);
  state.counters["writers_s"] = clock.seconds(17, 22);
  const double readCpu = clock.cpuSeconds(8, 11);
  state.counters["read_cpu_s"] = readCpu;
  state.counters["rest_cpu_s"] = clock.cpuSeconds(1, 22) - readCpu - clock.cpuSeconds(12, 13);
  state.counters["classify_cpu_s"] = clock.cpuSeconds(13, 15);
}
BENCHMARK(TrainingPipelineLda)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
