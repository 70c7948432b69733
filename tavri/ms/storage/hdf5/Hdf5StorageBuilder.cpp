#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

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
#include "tavri/platform/SystemMemory.h"
#include "tavri/platform/WholeFileLock.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/TimeStamp.h"

namespace tavri::ms::storage::hdf5 {

namespace {

constexpr std::uint64_t kBuilderBlockSpectra = 128;
constexpr std::uint64_t kBuilderImageBlockBins = 12800;
constexpr std::uint64_t kBuilderChunkRows = 16;
constexpr std::uint64_t kBuilderImageBlockChunk = 128;
constexpr char kBuilderTemporaryDataSet[] = "tmp";
/// The buffer of ion-image columns an uncompressed build collects before writing them.
constexpr std::uint64_t kBuilderImageGroupBytes = 64 * 1024 * 1024;

// Spectra per ion-image group: as many blocks as the buffer holds, at least one, no more than
// the spectra announced need.
std::uint64_t builderImageGroupSpectra(std::uint64_t bins, std::uint64_t spectraCount) {
  const std::uint64_t fits = kBuilderImageGroupBytes / (bins * sizeof(float)) / kBuilderBlockSpectra;
  const std::uint64_t needed = (spectraCount + kBuilderBlockSpectra - 1) / kBuilderBlockSpectra;
  return std::max<std::uint64_t>(1, std::min(fits, needed)) * kBuilderBlockSpectra;
}

// The builder sweeps its buffers for every block: huge pages spare it most page faults and TLB
// misses, in the transposition and in the kernel's copies out of them.
void builderResize(HDF5File::FloatMatrix& matrix, std::uint64_t rows, std::uint64_t columns) {
  matrix.resize(rows, columns, false);
  if (rows * columns > 0) platform::preferHugePages(&matrix.data()[0], rows * columns * sizeof(float));
}

// Copies bins [firstBin, endBin) of the first count spectra (rows of block) into the columns
// from firstColumn on of images, whose row r holds bin firstBin + r.
void builderTranspose(const HDF5File::FloatMatrix& block, std::uint64_t count, std::uint64_t firstBin,
                      std::uint64_t endBin, HDF5File::FloatMatrix& images, std::uint64_t firstColumn) {
  constexpr std::uint64_t tile = 32;
  for (std::uint64_t b0 = firstBin; b0 < endBin; b0 += tile) {
    for (std::uint64_t s0 = 0; s0 < count; s0 += tile) {
      for (std::uint64_t s = s0; s < std::min(s0 + tile, count); ++s) {
        for (std::uint64_t b = b0; b < std::min(b0 + tile, endBin); ++b) {
          images(b - firstBin, firstColumn + s) = block(s, b);
        }
      }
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

  builderResize(spectraBlock_, kBuilderBlockSpectra, binCount_);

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
    builderResize(imageGroup_, binCount_, builderImageGroupSpectra(binCount_, spectraCount));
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
  std::vector<float> rebinned;
  const std::vector<float>* values = &intensities;
  if (rebinning_) {
    rebinned = rebinning_->rebin(mz, intensities, massAxis_);
    values = &rebinned;
  } else if (intensities.size() != binCount_) {
    throw std::invalid_argument("Spectrum " + std::to_string(index) + " has " + std::to_string(intensities.size()) +
                                " intensities, but the mass axis has " + std::to_string(binCount_) +
                                " bins and there is no rebinning.");
  }
  float* row = &spectraBlock_(blockCount_, 0);
  if (baselineRemoval_) {
    boost::numeric::ublas::vector<double> spectrum(binCount_);
    std::copy(values->begin(), values->end(), spectrum.begin());
    const auto& corrected = baselineRemoval_->removeBaseline(spectrum);
    std::transform(corrected.begin(), corrected.end(), row, [](double v) { return static_cast<float>(v); });
  } else {
    std::copy(values->begin(), values->end(), row);
  }
  ++blockCount_;
  if (blockCount_ == kBuilderBlockSpectra) {
    writeBlock();
  }
  spots_.push_back(Spot{raster, x, y});
  return index;
}

void Hdf5StorageBuilder::writeBlock() {
  // The ion images of the block: each image block file takes its bins, transposed.
  for (std::size_t i = 0; i < imageBlockFiles_.size(); ++i) {
    const std::uint64_t first = kBuilderImageBlockBins * i;
    const std::uint64_t end = std::min(first + kBuilderImageBlockBins, binCount_);
    HDF5File::FloatMatrix& images = transposedBlock_;
    if (images.size1() != end - first || images.size2() != blockCount_) builderResize(images, end - first, blockCount_);
    builderTranspose(spectraBlock_, blockCount_, first, end, images, 0);
    imageBlockFiles_[i]->writeBlock(imageBlockDataSets_[i], images, 0, writtenCount_);
  }
  if (!compressed_) {
    if (imageGroupCount_ == 0) imageGroupFirst_ = writtenCount_;
    builderTranspose(spectraBlock_, blockCount_, 0, binCount_, imageGroup_, imageGroupCount_);
    imageGroupCount_ += blockCount_;
    if (imageGroupCount_ == imageGroup_.size2()) writeImageGroup();
  }
  if (blockCount_ == spectraBlock_.size1()) {
    file_->writeBlock(spectraDataset_, spectraBlock_, writtenCount_, 0);
  } else {
    HDF5File::FloatMatrix partial(blockCount_, binCount_);
    std::copy(&spectraBlock_(0, 0), &spectraBlock_(0, 0) + blockCount_ * binCount_, &partial(0, 0));
    file_->writeBlock(spectraDataset_, partial, writtenCount_, 0);
  }
  writtenCount_ += blockCount_;
  blockCount_ = 0;
}

void Hdf5StorageBuilder::writeImageGroup() {
  const std::uint64_t count = imageGroupCount_;
  const std::uint64_t firstColumn = imageGroupFirst_;
  if (count == imageGroup_.size2()) {
    file_->writeBlock(imagesDataset_, imageGroup_, 0, firstColumn);
  } else if (count > 0) {
    // The last, partial group: its columns a few rows at a time, without a second buffer.
    constexpr std::uint64_t rowsAtOnce = 256;
    HDF5File::FloatMatrix part;
    for (std::uint64_t first = 0; first < binCount_; first += rowsAtOnce) {
      const std::uint64_t rows = std::min(rowsAtOnce, binCount_ - first);
      part.resize(rows, count, false);
      for (std::uint64_t r = 0; r < rows; ++r) {
        std::copy(&imageGroup_(first + r, 0), &imageGroup_(first + r, 0) + count, &part(r, 0));
      }
      file_->writeBlock(imagesDataset_, part, first, firstColumn);
    }
  }
  imageGroupCount_ = 0;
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
  if (blockCount_ > 0) {
    writeBlock();
  }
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
    writeImageGroup();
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
