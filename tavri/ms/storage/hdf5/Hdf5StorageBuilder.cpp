#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

#include <fcntl.h>
#include <unistd.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <limits>
#include <locale>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionRasterSummary.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/SchemaVersion.h"
#include "tavri/platform/FloatTranspose.h"
#include "tavri/platform/SystemMemory.h"
#include "tavri/platform/WholeFileLock.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/TimeStamp.h"

namespace tavri::ms::storage::hdf5 {

namespace {

constexpr std::uint64_t kBuilderBlockSpectra = 128;
/// Blocks in flight: one filled by the caller, one prepared, one written.
constexpr std::size_t kBuilderBlocks = 3;
constexpr std::uint64_t kBuilderImageBlockBins = 12800;
constexpr std::uint64_t kBuilderChunkRows = 16;
constexpr std::uint64_t kBuilderImageBlockChunk = 128;
constexpr char kBuilderTemporaryDataSet[] = "tmp";
/// The buffer of ion-image columns an uncompressed build collects before writing them; one
/// is written while the next is filled. Each bin's columns of a group go to the file in one
/// piece, and the kernel copies pieces of 6 KiB at two thirds the speed of 24 KiB ones and
/// those at about two thirds the speed of 96 KiB ones (each write costs its call, and its pages
/// come in small folios): with many bins the buffer grows until the pieces are that long, up
/// to its largest size.
constexpr std::uint64_t kBuilderImageGroupBytes = 64 * 1024 * 1024;
constexpr std::uint64_t kBuilderImageGroupLargestBytes = 192 * 1024 * 1024;
constexpr std::uint64_t kBuilderImagePieceBytes = 64 * 1024;
/// The page of the file system's cache, and the most the ion images' held bytes (under two
/// pages per bin) may take; with more bins the columns are written as they come.
constexpr std::uint64_t kBuilderPageBytes = 4096;
constexpr std::uint64_t kBuilderHeldPagesLargestBytes = 96 * 1024 * 1024;

// Spectra per ion-image group: as many blocks as the buffer holds, at least one, no more than
// the spectra announced need.
std::uint64_t builderImageGroupSpectra(std::uint64_t bins, std::uint64_t spectraCount) {
  const std::uint64_t binBytes = bins * sizeof(float);
  const std::uint64_t bytes =
      std::clamp(binBytes * (kBuilderImagePieceBytes / sizeof(float)), kBuilderImageGroupBytes, kBuilderImageGroupLargestBytes);
  const std::uint64_t fits = bytes / binBytes / kBuilderBlockSpectra;
  const std::uint64_t needed = (spectraCount + kBuilderBlockSpectra - 1) / kBuilderBlockSpectra;
  return std::max<std::uint64_t>(1, std::min(fits, needed)) * kBuilderBlockSpectra;
}

// The builder sweeps its buffers for every block: huge pages spare it most page faults and TLB
// misses, in the transposition and in the kernel's copies out of them.
void builderResize(HDF5File::FloatMatrix& matrix, std::uint64_t rows, std::uint64_t columns) {
  matrix.resize(rows, columns, false);
  if (rows * columns > 0) platform::preferHugePages(&matrix.data()[0], rows * columns * sizeof(float));
}

// Threads preparing blocks, each a whole block at a time (no barrier inside a block, which on
// a machine whose cores are all busy would wait for the slowest thread): all cores but the
// caller's and the writer's, at most six, and OMP_NUM_THREADS caps them.
int builderPreparingThreads() { return std::clamp(omp_get_max_threads() - 2, 1, 6); }

// Copies bins [firstBin, endBin) of the first count spectra (rows of block, bins values each)
// into the columns from firstColumn on of images (columns values per row), whose row r holds
// bin firstBin + r. Tiles of 32 x 32 keep both sides in the cache.
void builderTranspose(const float* block, std::uint64_t bins, std::uint64_t count, std::uint64_t firstBin,
                      std::uint64_t endBin, float* images, std::uint64_t columns, std::uint64_t firstColumn) {
  constexpr std::uint64_t tile = 32;
  for (std::uint64_t b0 = firstBin; b0 < endBin; b0 += tile) {
    const std::uint64_t b1 = std::min(b0 + tile, endBin);
    for (std::uint64_t s0 = 0; s0 < count; s0 += tile) {
      platform::transposeFloats(block + s0 * bins + b0, bins, std::min(s0 + tile, count) - s0, b1 - b0,
                                images + (b0 - firstBin) * columns + firstColumn + s0, columns);
    }
  }
}

utils::Logger& builderLogger() {
  static utils::Logger logger("Hdf5StorageBuilder");
  return logger;
}

// HDF5File opens an existing file rather than replacing it; a new project must start empty.
// A file another holder has open is left alone.
void builderReplaceExistingFile(const std::string& fileName) {
  std::error_code error;
  if (!std::filesystem::exists(fileName, error)) return;
  const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    const int refused = platform::lockWholeFile(fd);
    if (refused == 0) platform::unlockWholeFile(fd);
    ::close(fd);
    if (refused != 0) throw FileLockedException(fileName);
  }
  if (!std::filesystem::remove(fileName, error) || error) {
    throw Hdf5Exception("Cannot replace the file " + fileName + ": " + error.message());
  }
}

std::string builderFixed(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << value;
  return text.str();
}

HDF5File::DoubleMatrix builderToMatrix(const TransformMatrix& transform) {
  HDF5File::DoubleMatrix matrix(transform.size1(), transform.size2());
  for (std::size_t r = 0; r < transform.size1(); ++r) {
    for (std::size_t c = 0; c < transform.size2(); ++c) matrix(r, c) = transform(r, c);
  }
  return matrix;
}

}  // namespace

struct Hdf5StorageBuilder::Pipeline {
  // Runs the jobs posted to it in the order posted on threads of its own, as many at once as it
  // has threads. A job's exception goes to the failure handler; the others go on.
  class Workers {
  public:
    using Job = std::function<void()>;

    Workers(int threads, std::function<void(std::exception_ptr)> onFailure) : onFailure_(std::move(onFailure)) {
      for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
    }
    ~Workers() { stop(); }
    /// Drops the jobs not started and waits for the running ones; later calls do nothing.
    void stop() {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
      }
      wake_.notify_all();
      for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
      }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void post(Job job) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
      }
      wake_.notify_one();
    }
    /// Returns once every job posted has run.
    void waitIdle() {
      std::unique_lock<std::mutex> lock(mutex_);
      idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
    }

  private:
    void run() {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
        lock.unlock();
        try {
          job();
        } catch (...) {
          onFailure_(std::current_exception());
        }
        lock.lock();
        --running_;
        if (jobs_.empty() && running_ == 0) idle_.notify_all();
      }
    }

    std::function<void(std::exception_ptr)> onFailure_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    int running_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
  };

  struct Block {
    /// The spectra as stored, one row each; the first count rows are filled.
    HDF5File::FloatMatrix rows;
    /// Compressed: the block's ion images for each image block file, its bins by count.
    std::vector<HDF5File::FloatMatrix> images;
    /// The spectra as handed in (m/z values only with rebinning).
    std::vector<std::vector<double>> mz;
    std::vector<std::vector<float>> intensities;
    std::vector<std::vector<float>> rebinned;
    /// Set at the hand-over.
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    /// From the hand-over to the preparing threads until written.
    bool busy = false;
  };
  /// Uncompressed: all bins of the spectra of one group (group g holds the spectra from g times
  /// the group's width on), one row per bin; buffer g mod 2 holds group g.
  struct ImageGroup {
    HDF5File::FloatMatrix images;
    /// The group it takes now; the next but one once written.
    std::uint64_t group = 0;
    /// Spectra transposed into it so far, by any thread.
    std::uint64_t filled = 0;
    /// Whole, and not yet handed to the writer: that waits for the groups before it.
    bool whole = false;
  };

  explicit Pipeline(int threads)
      : blocks(static_cast<std::size_t>(threads) + 3),
        writing(1, [this](std::exception_ptr failure) { fail(failure); }),
        preparing(threads, [this](std::exception_ptr failure) { fail(failure); }) {
    for (std::size_t i = 0; i < groups.size(); ++i) groups[i].group = i;
  }
  ~Pipeline() { stop(); }
  /// Ends the waits and stops the threads, the preparing ones first: they post to the writer.
  void stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    preparing.stop();
    writing.stop();
  }

  void fail(std::exception_ptr error) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = error;
    }
    changed.notify_all();
  }
  /// Throws the first failure of any thread.
  void rethrow() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (failure) std::rethrow_exception(failure);
  }
  /// Waits until ready() (asked under the lock); false when stopping or failed first.
  template <typename Ready>
  bool waitFor(Ready ready) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return stopping || failure || ready(); });
    return !stopping && !failure;
  }
  /// A job that does nothing once something failed or the builder stops.
  Workers::Job guarded(std::function<void()> job) {
    return [this, job = std::move(job)] {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        if (stopping || failure) return;
      }
      job();
    };
  }

  std::vector<Block> blocks;
  std::array<ImageGroup, 2> groups;
  /// Spectra per image group.
  std::uint64_t groupSpectra = 0;
  /// The next image group for the writer: groups are written in their order.
  std::uint64_t nextImageGroup = 0;
  /// The block the caller fills and the spectra in it so far (the caller's thread only).
  std::size_t filling = 0;
  std::uint64_t filled = 0;
  /// Spectra handed to the preparing threads.
  std::uint64_t handedOver = 0;
  importer::Builder::SpectraObserver observer;
  /// Spectra the observer saw in order so far.
  std::uint64_t observed = 0;
  std::unique_ptr<algorithms::Rebinning::Target> target;
  /// One baseline removal at a time: it keeps its working buffers.
  std::mutex baselineMutex;

  std::mutex mutex;
  std::condition_variable changed;
  std::exception_ptr failure;
  bool stopping = false;
  // Last, and the preparing threads after the writing one: destroyed first, so that no job
  // runs on what is gone, and no preparing thread posts to a writer that stopped.
  Workers writing;
  Workers preparing;
};

Hdf5StorageBuilder::Hdf5StorageBuilder(const std::string& fileName, const std::vector<double>& massAxis,
                                       std::uint64_t spectraCount, const std::string& groupName, bool compressed,
                                       bool markUnfinished)
    : massAxis_(massAxis),
      binCount_(massAxis.size()),
      spectraCount_(spectraCount),
      groupName_(groupName),
      compressed_(compressed) {
  if (massAxis.empty()) {
    throw InvalidParameterException("Cannot build a project on a mass axis without entries.");
  }
  builderReplaceExistingFile(fileName);
  file_ = std::make_shared<HDF5File>(fileName, true);
  writeSkeleton(spectraCount, markUnfinished);
}

void Hdf5StorageBuilder::writeSkeleton(std::uint64_t spectraCount, bool markUnfinished) {
  HDF5File& file = *file_;
  const Hdf5Path root;
  // First of all: every state a killed import can leave from here on says it did not finish.
  if (markUnfinished) file.setTag(root, importer::kImportFinishedKey, "false");
  const std::string created = utils::getTimeStamp();
  for (const char* collection : {kSpectraGroups, kOpticalImages, kMzRanges, kLabels, kComponentAnalyses,
                                 kClassificationModels, kBookmarks}) {
    file.createGroup(root.append(collection));
    file.setTag(root.append(collection), kName, collection);
  }
  file.createGroup(root.append(kSamplePositions));
  const Hdf5Path regions = root.append(kRegions);
  file.createGroup(regions);
  file.setTag(regions, kType, kRegion);
  file.setTag(regions, kName, kRegions);
  file.setTag(regions, kDate, created);
  const Hdf5Path registration = root.append(kRegistrations).append("0");
  file.createGroup(root.append(kRegistrations));
  file.createGroup(registration);
  file.setTag(registration, kDimensions, "2");
  file.setTag(registration, kInitial, "true");
  file.setTag(registration, kName, "Initial");
  file.setTag(registration, kType, kRegistration);
  file.createGroup(registration.append(kRasters));
  file.writeValue(registration.append(kIndex), std::uint64_t(0));

  const std::string spectraCreated = utils::getTimeStamp();
  file.writeValue(root.append(kVersion), static_cast<std::uint64_t>(getCurrentSchemaVersion()));

  const Hdf5Path massAxis = root.append(kSamplePositions).append(kGlobalMassAxis);
  file.createGroup(massAxis);
  file.setTag(massAxis, kType, kSamplePositions);
  file.setTag(massAxis, kName, kSamplePositions);
  file.writeVector(massAxis.append(kSamplePositions), massAxis_, HDF5File::FloatStorage::Float);

  pipeline_ = std::make_unique<Pipeline>(builderPreparingThreads());
  for (auto& block : pipeline_->blocks) builderResize(block.rows, kBuilderBlockSpectra, binCount_);

  const Hdf5Path group = root.append(kSpectraGroups).append(kInitialMeasurement);
  file.createGroup(group);
  file.createGroup(group.append(kNormalizations));
  file.setTag(group, kType, kSpectraGroup);
  file.setTag(group, kName, groupName_);
  file.setTag(group, kDate, spectraCreated);
  spectraPath_ = group.append(kSpectra);
  imagesPath_ = group.append(kImages);

  file.setCompression(compressed_);
  file.setTag(root, kCompressed, compressed_ ? "true" : "false");
  // 16 whole spectra per chunk: one spectrum read touches one chunk; likewise 16 ion images.
  file.setChunkRows(kBuilderChunkRows);
  file.setChunkColumns(binCount_);
  file.createDataSet2D(spectraPath_, HDF5File::DataType::Float, spectraCount, binCount_);
  file.setChunkRows(kBuilderChunkRows);
  file.setChunkColumns(spectraCount);
  file.createDataSet2D(imagesPath_, HDF5File::DataType::Float, binCount_, spectraCount);
  file.setCompression(false);

  temporaryDirectory_ = file.getFileName() + ".tmp";
  std::error_code error;
  // Left by a builder that was killed: the project file of that name is ours now.
  std::filesystem::remove_all(temporaryDirectory_, error);
  std::filesystem::create_directories(temporaryDirectory_, error);
  if (error) {
    throw Hdf5Exception("Cannot create the folder " + temporaryDirectory_ + ": " + error.message());
  }
  // Uncompressed, "images" is one contiguous row per bin: groups of columns go straight there.
  // A compressed chunk holds 16 bins of every spectrum and waits for the last one.
  if (!compressed_) {
    pipeline_->groupSpectra = builderImageGroupSpectra(binCount_, spectraCount);
    for (auto& group : pipeline_->groups) builderResize(group.images, binCount_, pipeline_->groupSpectra);
  }
  const std::uint64_t blockFiles =
      compressed_ ? (binCount_ + kBuilderImageBlockBins - 1) / kBuilderImageBlockBins : 0;
  for (std::uint64_t i = 0; i < blockFiles; ++i) {
    const std::string name = (std::filesystem::path(temporaryDirectory_) / (std::to_string(i) + ".tmp")).string();
    // A file left by an earlier run would be opened, not replaced.
    std::filesystem::remove(name, error);
    auto blockFile = std::make_shared<HDF5File>(name, true);
    blockFile->setCompression(true);
    blockFile->setChunkRows(kBuilderImageBlockChunk);
    blockFile->setChunkColumns(kBuilderImageBlockChunk);
    const std::uint64_t rows = std::min(kBuilderImageBlockBins, binCount_ - kBuilderImageBlockBins * i);
    imageBlockDataSets_.push_back(
        blockFile->createDataSet2D(Hdf5Path().append(kBuilderTemporaryDataSet), HDF5File::DataType::Float, rows,
                                   spectraCount));
    imageBlockFiles_.push_back(std::move(blockFile));
  }

  spectraDataset_ = file.openDataSet(spectraPath_);
  imagesDataset_ = file.openDataSet(imagesPath_);

  // The default m/z interval width: two bins of an evenly spaced axis.
  Quantity width(2.0 * (massAxis_.back() - massAxis_.front()) / static_cast<double>(binCount_),
                 QuantityUnit::DALTON);
  width.normalize();
  file.setTag(root, kIntervalWidth, builderFixed(width.getValue()));
  file.setTag(root, kIntervalWidthMode, std::to_string(static_cast<std::int32_t>(width.getUnit())));
  file.setTag(root, kIntervalProcessingMode, "0");

  for (const char* collection : {kMeanSpectra, kAttributeRegions, kStorageSnapshots}) {
    file.createGroup(root.append(collection));
  }
  temporaryDirectoryCreated_ = true;
  // The skeleton with its mark is what a kill before the next flush goes back to.
  if (markUnfinished) file.flushAndCollect();
}

Hdf5StorageBuilder::~Hdf5StorageBuilder() {
  // The threads first: they write into the files closed below, and their jobs reach the
  // pipeline through pipeline_, which must not be cleared before they stop.
  if (pipeline_) pipeline_->stop();
  pipeline_.reset();
  if (temporaryDirectoryCreated_) {
    imageBlockDataSets_.clear();
    imageBlockFiles_.clear();
    std::error_code error;
    std::filesystem::remove_all(temporaryDirectory_, error);
    if (error) {
      builderLogger().error() << "Cannot remove the folder " << temporaryDirectory_ << ": " << error.message();
    }
  }
}

std::uint64_t Hdf5StorageBuilder::addRaster(const TransformMatrix& pixelToWorld,
                                            const std::pair<std::uint64_t, std::uint64_t>& spotSize) {
  rasterTransforms_.push_back(pixelToWorld);
  rasterSpotSizes_.push_back(spotSize);
  return rasterTransforms_.size() - 1;
}

std::uint64_t Hdf5StorageBuilder::addSpectrum(std::uint64_t raster, std::uint64_t x, std::uint64_t y,
                                              const std::vector<double>& mz, const std::vector<float>& intensities) {
  const std::uint64_t index = acceptSpectrum(raster, mz, intensities);
  const std::size_t place = nextPlace();
  auto& block = pipeline_->blocks[pipeline_->filling];
  if (rebinning_) block.mz[place].assign(mz.begin(), mz.end());
  block.intensities[place].assign(intensities.begin(), intensities.end());
  handOver(raster, x, y);
  return index;
}

std::uint64_t Hdf5StorageBuilder::addSpectrumSwapping(std::uint64_t raster, std::uint64_t x, std::uint64_t y,
                                                      std::vector<double>& mz, std::vector<float>& intensities) {
  const std::uint64_t index = acceptSpectrum(raster, mz, intensities);
  const std::size_t place = nextPlace();
  auto& block = pipeline_->blocks[pipeline_->filling];
  if (rebinning_) block.mz[place].swap(mz);
  block.intensities[place].swap(intensities);
  handOver(raster, x, y);
  return index;
}

void Hdf5StorageBuilder::setSpectraObserver(SpectraObserver observer) { pipeline_->observer = std::move(observer); }

std::uint64_t Hdf5StorageBuilder::acceptSpectrum(std::uint64_t raster, const std::vector<double>& mz,
                                                 const std::vector<float>& intensities) {
  pipeline_->rethrow();
  const std::uint64_t index = spots_.size();
  if (buildStarted_) {
    throw TavriException("The project is built already; spectrum " + std::to_string(index) + " cannot be added.");
  }
  if (index >= spectraCount_) {
    throw std::invalid_argument("Spectrum " + std::to_string(index) + " is one more than the " +
                                std::to_string(spectraCount_) + " spectra announced.");
  }
  if (raster >= rasterTransforms_.size()) {
    throw std::invalid_argument("Spectrum " + std::to_string(index) + " names raster " + std::to_string(raster) +
                                ", but " + std::to_string(rasterTransforms_.size()) + " rasters were added.");
  }
  // Refused here, not on the thread that rebins: the refusal names this spectrum.
  if (rebinning_) algorithms::Rebinning::checkSourceLength(mz, intensities);
  if (!rebinning_ && intensities.size() != binCount_) {
    throw std::invalid_argument("Spectrum " + std::to_string(index) + " has " + std::to_string(intensities.size()) +
                                " intensities, but the mass axis has " + std::to_string(binCount_) +
                                " bins and there is no rebinning.");
  }
  return index;
}

std::size_t Hdf5StorageBuilder::nextPlace() {
  Pipeline& pipeline = *pipeline_;
  auto& block = pipeline.blocks[pipeline.filling];
  if (pipeline.filled == 0) {
    // A block comes back once written; a failure on the way is thrown here.
    if (!pipeline.waitFor([&block] { return !block.busy; })) pipeline.rethrow();
    block.mz.resize(kBuilderBlockSpectra);
    block.intensities.resize(kBuilderBlockSpectra);
    block.rebinned.resize(kBuilderBlockSpectra);
  }
  return pipeline.filled;
}

void Hdf5StorageBuilder::handOver(std::uint64_t raster, std::uint64_t x, std::uint64_t y) {
  spots_.push_back(Spot{raster, x, y});
  if (++pipeline_->filled == kBuilderBlockSpectra) handOverBlock();
}

void Hdf5StorageBuilder::handOverBlock() {
  Pipeline& pipeline = *pipeline_;
  if (rebinning_ && !pipeline.target) pipeline.target = rebinning_->prepareTarget(massAxis_);
  auto& block = pipeline.blocks[pipeline.filling];
  block.first = pipeline.handedOver;
  block.count = pipeline.filled;
  pipeline.handedOver += block.count;
  pipeline.filled = 0;
  {
    const std::lock_guard<std::mutex> lock(pipeline.mutex);
    block.busy = true;
  }
  const std::size_t index = pipeline.filling;
  pipeline.preparing.post(pipeline.guarded([this, index] { prepareBlock(index); }));
  pipeline.filling = (pipeline.filling + 1) % pipeline.blocks.size();
}

void Hdf5StorageBuilder::prepareBlock(std::size_t index) {
  Pipeline& pipeline = *pipeline_;
  auto& block = pipeline.blocks[index];
  for (std::uint64_t j = 0; j < block.count; ++j) {
    const std::vector<float>* values = &block.intensities[j];
    if (rebinning_) {
      rebinning_->rebin(block.mz[j], block.intensities[j], *pipeline.target, block.rebinned[j]);
      values = &block.rebinned[j];
    }
    float* row = &block.rows(j, 0);
    std::copy(values->begin(), values->end(), row);
    if (baselineRemoval_) {
      thread_local boost::numeric::ublas::vector<double> spectrum;
      spectrum.resize(binCount_, false);
      std::copy(row, row + binCount_, spectrum.begin());
      const std::lock_guard<std::mutex> lock(pipeline.baselineMutex);
      const auto& corrected = baselineRemoval_->removeBaseline(spectrum);
      std::transform(corrected.begin(), corrected.end(), row, [](double v) { return static_cast<float>(v); });
    }
  }
  if (pipeline.observer.eachBlock) pipeline.observer.eachBlock(block.first, block.count, binCount_, &block.rows(0, 0));
  if (pipeline.observer.inOrder) {
    // After the block before it, whichever thread has that.
    if (!pipeline.waitFor([&] { return pipeline.observed == block.first; })) return;
    pipeline.observer.inOrder(block.first, block.count, binCount_, &block.rows(0, 0));
    {
      const std::lock_guard<std::mutex> lock(pipeline.mutex);
      pipeline.observed += block.count;
    }
    pipeline.changed.notify_all();
  }

  const float* rows = &block.rows(0, 0);
  if (compressed_) {
    // The ion images of the block: each image block file takes its bins, transposed.
    block.images.resize(imageBlockFiles_.size());
    for (std::size_t i = 0; i < imageBlockFiles_.size(); ++i) {
      const std::uint64_t first = kBuilderImageBlockBins * i;
      const std::uint64_t end = std::min(first + kBuilderImageBlockBins, binCount_);
      auto& images = block.images[i];
      if (images.size1() != end - first || images.size2() != block.count) builderResize(images, end - first, block.count);
      builderTranspose(rows, binCount_, block.count, first, end, &images(0, 0), block.count, 0);
    }
  } else {
    // Into the group's columns, once the buffer holds the group (its group before written).
    const std::uint64_t groupIndex = block.first / pipeline.groupSpectra;
    auto& group = pipeline.groups[groupIndex % pipeline.groups.size()];
    if (!pipeline.waitFor([&] { return group.group == groupIndex; })) return;
    builderTranspose(rows, binCount_, block.count, 0, binCount_, &group.images(0, 0), group.images.size2(),
                     block.first - groupIndex * pipeline.groupSpectra);
    {
      const std::lock_guard<std::mutex> lock(pipeline.mutex);
      group.filled += block.count;
      group.whole = group.filled == pipeline.groupSpectra;
      // Whole groups in their order, each after those before it; posted under the lock, so
      // that two threads cannot post them the other way round.
      for (;;) {
        auto& next = pipeline.groups[pipeline.nextImageGroup % pipeline.groups.size()];
        if (next.group != pipeline.nextImageGroup || !next.whole) break;
        next.whole = false;
        const std::uint64_t ready = pipeline.nextImageGroup++;
        pipeline.writing.post(pipeline.guarded([this, ready] { writeImageGroup(ready); }));
      }
    }
  }
  pipeline.writing.post(pipeline.guarded([this, index] { writeBlock(index); }));
}

void Hdf5StorageBuilder::writeBlock(std::size_t index) {
  Pipeline& pipeline = *pipeline_;
  auto& block = pipeline.blocks[index];
  for (std::size_t i = 0; i < imageBlockFiles_.size(); ++i) {
    imageBlockFiles_[i]->writeBlock(imageBlockDataSets_[i], block.images[i], 0, block.first);
  }
  file_->writeBlock(spectraDataset_, &block.rows(0, 0), block.count, binCount_, block.first, 0);
  // The first write gave the dataset its place in the file: the rest of it is allocated at once.
  if (writtenCount_ == 0 && !compressed_) file_->reserveSpace(spectraDataset_);
  writtenCount_ += block.count;
  {
    const std::lock_guard<std::mutex> lock(pipeline.mutex);
    block.busy = false;
  }
  pipeline.changed.notify_all();
}

void Hdf5StorageBuilder::writeImageGroup(std::uint64_t groupIndex) {
  Pipeline& pipeline = *pipeline_;
  auto& group = pipeline.groups[groupIndex % pipeline.groups.size()];
  const std::uint64_t count = group.filled;
  const std::uint64_t firstColumn = groupIndex * pipeline.groupSpectra;
  if (groupIndex == 0) {
    // Written first, the group gives "images" its place in the file: all of it is allocated.
    file_->writeBlock(imagesDataset_, &group.images(0, 0), 1, count, 0, 0);
    file_->reserveSpace(imagesDataset_);
    holdImagePages_ = binCount_ * 2 * kBuilderPageBytes <= kBuilderHeldPagesLargestBytes;
    if (holdImagePages_) {
      imagesStorageOffset_ = file_->getStorageOffset(imagesDataset_);
      imageHeads_.resize(binCount_);
      imageTails_.resize(binCount_);
      imageTailStarts_.assign(binCount_, 0);
    }
  }
  if (holdImagePages_) {
    writeImageColumns(&group.images(0, 0), group.images.size2(), count, firstColumn);
  } else if (count == group.images.size2()) {
    file_->writeBlock(imagesDataset_, group.images, 0, firstColumn);
  } else {
    // The last, partial group: its columns a few rows at a time, without a second buffer.
    constexpr std::uint64_t rowsAtOnce = 256;
    HDF5File::FloatMatrix part;
    for (std::uint64_t first = 0; first < binCount_; first += rowsAtOnce) {
      const std::uint64_t rows = std::min(rowsAtOnce, binCount_ - first);
      part.resize(rows, count, false);
      for (std::uint64_t r = 0; r < rows; ++r) {
        std::copy(&group.images(first + r, 0), &group.images(first + r, 0) + count, &part(r, 0));
      }
      file_->writeBlock(imagesDataset_, part, first, firstColumn);
    }
  }
  {
    const std::lock_guard<std::mutex> lock(pipeline.mutex);
    group.filled = 0;
    group.group += pipeline.groups.size();
  }
  pipeline.changed.notify_all();
}

void Hdf5StorageBuilder::writeImageColumns(const float* images, std::uint64_t stride, std::uint64_t count,
                                           std::uint64_t firstColumn) {
  const std::uint64_t offset = imagesStorageOffset_;
  // The file's page boundaries as dataset offsets (the dataset need not start on one): the last
  // at or before an offset (0 before the first) and the first at or after it.
  const auto pageBefore = [offset](std::uint64_t at) {
    const std::uint64_t address = (offset + at) / kBuilderPageBytes * kBuilderPageBytes;
    return address < offset ? 0 : address - offset;
  };
  const auto pageAfter = [offset](std::uint64_t at) {
    return (offset + at + kBuilderPageBytes - 1) / kBuilderPageBytes * kBuilderPageBytes - offset;
  };
  std::vector<HDF5File::DataSetBytes> pieces;
  pieces.reserve(2 * binCount_);
  std::vector<std::uint64_t> written(binCount_);
  for (std::uint64_t r = 0; r < binCount_; ++r) {
    const auto* values = reinterpret_cast<const unsigned char*>(images + r * stride);
    const std::uint64_t start = (r * spectraCount_ + firstColumn) * sizeof(float);
    const std::uint64_t end = start + count * sizeof(float);
    std::uint64_t from = start;
    if (firstColumn == 0) {
      // The row's first page waits for the end of the row before it.
      const std::uint64_t headEnd = std::min(end, pageAfter(start));
      imageHeads_[r].assign(values, values + (headEnd - start));
      imageTails_[r].clear();
      imageTailStarts_[r] = headEnd;
      from = headEnd;
    }
    const std::uint64_t upTo = std::max(pageBefore(end), imageTailStarts_[r]);
    written[r] = upTo;
    if (upTo == imageTailStarts_[r]) continue;
    const auto& tail = imageTails_[r];
    pieces.push_back({imageTailStarts_[r], tail.size(), tail.data()});
    pieces.push_back({from, upTo - from, values + (from - start)});
  }
  file_->writeDataSetBytes(imagesDataset_, pieces);
  for (std::uint64_t r = 0; r < binCount_; ++r) {
    const auto* values = reinterpret_cast<const unsigned char*>(images + r * stride);
    const std::uint64_t start = (r * spectraCount_ + firstColumn) * sizeof(float);
    const std::uint64_t end = start + count * sizeof(float);
    auto& tail = imageTails_[r];
    if (written[r] > imageTailStarts_[r]) {
      tail.assign(values + (written[r] - start), values + (end - start));
      imageTailStarts_[r] = written[r];
    } else {
      // Still inside one page: the new bytes join those held.
      const std::uint64_t from = std::max(start, imageTailStarts_[r] + tail.size());
      tail.insert(tail.end(), values + (from - start), values + (end - start));
    }
  }
}

void Hdf5StorageBuilder::writeHeldImagePages() {
  if (!holdImagePages_) return;
  std::vector<HDF5File::DataSetBytes> pieces;
  pieces.reserve(2 * binCount_);
  for (std::uint64_t r = 0; r < binCount_; ++r) {
    pieces.push_back({r * spectraCount_ * sizeof(float), imageHeads_[r].size(), imageHeads_[r].data()});
    pieces.push_back({imageTailStarts_[r], imageTails_[r].size(), imageTails_[r].data()});
  }
  file_->writeDataSetBytes(imagesDataset_, pieces);
  holdImagePages_ = false;
  std::vector<std::vector<unsigned char>>().swap(imageHeads_);
  std::vector<std::vector<unsigned char>>().swap(imageTails_);
}

void Hdf5StorageBuilder::finishBlocks() {
  Pipeline& pipeline = *pipeline_;
  if (pipeline.filled > 0) handOverBlock();
  pipeline.preparing.waitIdle();
  pipeline.rethrow();
  // The last group is whole only when the spectra fill it.
  if (!compressed_ && pipeline.handedOver % pipeline.groupSpectra != 0) {
    const std::uint64_t last = pipeline.handedOver / pipeline.groupSpectra;
    pipeline.writing.post(pipeline.guarded([this, last] { writeImageGroup(last); }));
  }
  pipeline.writing.waitIdle();
  pipeline.rethrow();
  writeHeldImagePages();
}

std::shared_ptr<IStorage> Hdf5StorageBuilder::build(Callback& callback) {
  if (storage_) {
    return storage_;
  }
  // A cancelled or failed build has moved part of the images away already.
  if (buildStarted_) {
    throw TavriException("The project build was cancelled or failed; it cannot be resumed.");
  }
  buildStarted_ = true;
  finishBlocks();
  callback.status(0, 0, "Initializing images");
  bool cancelled = false;
  moveImages(callback, cancelled);
  if (cancelled) {
    return {};
  }
  if (spots_.empty()) {
    throw TavriException("Cannot generate storage for empty spots");
  }
  writeSpots();
  storage_ = HDF5Storage::create(file_, Hdf5Path());

  // The root region's area and spot sizes, from the registration just written.
  const auto rootRegion = storage_->getRootRegion();
  const auto registration = storage_->getRegistration();
  RegionRasterSummary summary;
  for (const std::uint64_t spot : rootRegion->getSpots()) {
    summary.add(registration->getSpotSize(spot));
  }
  rootRegion->setMetaValue(kArea, summary.getAreaText());
  rootRegion->setMetaValue(kRasters, summary.getRastersText());
  // The import is reported done once this returns: a crash afterwards must not cost the project.
  storage_->flush();
  return storage_;
}

void Hdf5StorageBuilder::moveImages(Callback& callback, bool& cancelled) {
  if (!compressed_) {
    cancelled = callback.progress(100.0);
    return;
  }
  const std::size_t fileCount = imageBlockFiles_.size();
  std::uint64_t row = 0;
  for (std::size_t i = 0; i < fileCount; ++i) {
    auto& blockFile = imageBlockFiles_.front();
    const auto [rows, columns] = blockFile->getDimensions(imageBlockDataSets_.front());
    // Only the spectra that arrived: the columns beyond stay unwritten in "images" too.
    if (rows * columns == 0 || writtenCount_ == 0) {
      return;
    }
    // One chunk row of the temporary file at a time: each of its chunks is decompressed once,
    // and "images" receives whole chunks of 16 rows. Reading much larger slabs at once made
    // HDF5 several times slower.
    HDF5File::FloatMatrix slab;
    for (std::uint64_t first = 0; first < rows; first += kBuilderImageBlockChunk) {
      const std::uint64_t last = std::min(rows, first + kBuilderImageBlockChunk) - 1;
      blockFile->readBlock(imageBlockDataSets_.front(), slab, first, last, 0, writtenCount_ - 1);
      file_->writeBlock(imagesDataset_, slab, row, 0);
      row += last - first + 1;
    }
    const std::string name = blockFile->getFileName();
    imageBlockDataSets_.erase(imageBlockDataSets_.begin());
    imageBlockFiles_.erase(imageBlockFiles_.begin());
    std::error_code error;
    std::filesystem::remove(name, error);
    if (error) {
      builderLogger().warning() << "Cannot remove the temporary file " << name << ": " << error.message();
    }
    if (callback.progress(static_cast<double>(i) * 100.0 / static_cast<double>(fileCount))) {
      cancelled = true;
      return;
    }
  }
}

void Hdf5StorageBuilder::writeSpots() {
  HDF5File& file = *file_;
  const Hdf5Path root;
  const std::uint64_t n = spots_.size();
  file.setTag(root, kNSpots, std::to_string(n));

  const Hdf5Path registration = root.append(kRegistrations).append("0");
  HDF5File::DoubleMatrix coordinates(3, n, 0.0);
  HDF5File::DoubleMatrix spotSizes(3, n, 0.0);
  const std::size_t rasterCount = rasterTransforms_.size();
  std::vector<std::uint64_t> minX(rasterCount, std::numeric_limits<std::uint64_t>::max());
  std::vector<std::uint64_t> minY(rasterCount, std::numeric_limits<std::uint64_t>::max());
  HDF5File::IntMatrix rasterIndices(1, n);
  for (std::uint64_t k = 0; k < n; ++k) {
    const Spot& spot = spots_[k];
    const math::HomogeneousPoint world = multiplyTransform(
        rasterTransforms_[spot.raster],
        math::homogeneousPoint(static_cast<double>(spot.x), static_cast<double>(spot.y), 0.0));
    coordinates(0, k) = world(0);
    coordinates(1, k) = world(1);
    spotSizes(0, k) = static_cast<double>(rasterSpotSizes_[spot.raster].first);
    spotSizes(1, k) = static_cast<double>(rasterSpotSizes_[spot.raster].second);
    minX[spot.raster] = std::min(minX[spot.raster], spot.x);
    minY[spot.raster] = std::min(minY[spot.raster], spot.y);
    rasterIndices(0, k) = static_cast<std::int32_t>(spot.raster);
  }
  file.writeMatrix(registration.append(kCoordinates), coordinates, HDF5File::FloatStorage::Float);
  file.writeMatrix(registration.append(kSpotSizes), spotSizes, HDF5File::FloatStorage::Float);

  std::vector<std::uint64_t> spotList(n);
  for (std::uint64_t k = 0; k < n; ++k) spotList[k] = k;
  file.writeVector(root.append(kRegions).append(kSpotList), spotList);

  // Pixel (0, 0) of a raster is its first spot: shift each transform by the raster's origin.
  for (std::size_t r = 0; r < rasterCount; ++r) {
    TransformMatrix shift;
    if (minX[r] != std::numeric_limits<std::uint64_t>::max()) {
      shift(0, 3) = static_cast<double>(minX[r]);
      shift(1, 3) = static_cast<double>(minY[r]);
    }
    rasterTransforms_[r] = multiplyTransforms(rasterTransforms_[r], shift);
    const Hdf5Path raster = registration.append(kRasters).append(std::to_string(r));
    file.createGroup(raster);
    file.writeMatrix(raster.append(kPixelToWorld), builderToMatrix(rasterTransforms_[r]));
  }
  file.writeMatrix(root.append(kMeasurementRasterIndices), rasterIndices);
}

void Hdf5StorageBuilder::setBaselineRemoval(std::unique_ptr<algorithms::IBaselineRemoval> baselineRemoval) {
  if (baselineRemoval.get() == baselineRemoval_.get()) {
    (void)baselineRemoval.release();  // held already: one owner only
    return;
  }
  baselineRemoval_ = std::move(baselineRemoval);
}

void Hdf5StorageBuilder::setRebinning(std::unique_ptr<algorithms::Rebinning> rebinning) {
  if (rebinning.get() == rebinning_.get()) {
    (void)rebinning.release();  // held already: one owner only
    return;
  }
  rebinning_ = std::move(rebinning);
}

}  // namespace tavri::ms::storage::hdf5
