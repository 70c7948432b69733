#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/importer/Builder.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5DataSet.h"

namespace tavri::ms::storage::hdf5 {

class HDF5Storage;

/// Writes a new schema-32 project file during an import. The constructor lays down the whole
/// skeleton; spectra are gathered 128 at a time, mapped onto the project's mass axis and freed
/// of their baseline when asked to, and stored twice: spot by spot in "spectra" and bin by bin
/// in "images". Uncompressed, the ion images of 64 to 192 MiB of spectra are collected and
/// written straight into "images", in whole pages of the file's cache, in the spectra's order;
/// compressed, they pass through one temporary file per 12,800 bins, since a chunk of "images"
/// needs every spectrum. build writes the spot data, rasters and registration and opens the
/// project.
///
/// Threads of the builder's own work behind the caller's: several prepare the blocks of 128
/// spectra (rebinning them, removing baselines), show them to the spectra observer and
/// transpose them, one writes; a few blocks and two groups of ion images are in flight at a
/// time, so memory stays flat. A failure on any of them is thrown from the next addSpectrum or
/// build.
///
/// The temporary files live in the folder named like the project file with ".tmp"; the
/// destructor removes it, and a new builder clears one a killed builder left. The project file
/// itself stays: deleting a half-built project is the caller's task. Called from one thread at a
/// time.
class Hdf5StorageBuilder : public importer::Builder {
public:
  /// Creates the project file (an existing one is replaced unless another holder has it open:
  /// FileLockedException) for spectraCount spectra on the ascending mass axis. An empty axis
  /// is refused (InvalidParameterException) before anything is written. For an import run
  /// (markUnfinished), the project says importer::kImportFinishedKey = "false" from its first
  /// flush on, written with the skeleton, until the run marks it finished.
  Hdf5StorageBuilder(const std::string& fileName, const std::vector<double>& massAxis, std::uint64_t spectraCount,
                     const std::string& groupName, bool compressed, bool markUnfinished = false);
  ~Hdf5StorageBuilder() override;
  Hdf5StorageBuilder(const Hdf5StorageBuilder&) = delete;
  Hdf5StorageBuilder& operator=(const Hdf5StorageBuilder&) = delete;

  std::uint64_t addRaster(const TransformMatrix& pixelToWorld,
                          const std::pair<std::uint64_t, std::uint64_t>& spotSize) override;
  /// std::invalid_argument, naming the spectrum, for a raster not added yet, for intensities
  /// that differ in length from the mass axis while there is no rebinning, and for more
  /// spectra than announced; with rebinning, the rebinning's refusal of intensities that differ
  /// in length from the m/z values; TavriException once build was called. A failure of an
  /// earlier spectrum's work on the builder's threads is thrown here too.
  std::uint64_t addSpectrum(std::uint64_t raster, std::uint64_t x, std::uint64_t y, const std::vector<double>& mz,
                            const std::vector<float>& intensities) override;
  std::uint64_t addSpectrumSwapping(std::uint64_t raster, std::uint64_t x, std::uint64_t y, std::vector<double>& mz,
                                    std::vector<float>& intensities) override;
  void setSpectraObserver(SpectraObserver observer) override;
  /// Reports "Initializing images" and, after each temporary file moved into "images" (once
  /// uncompressed, after the last ion images), its progress, where it may be cancelled (an
  /// empty pointer; nothing of the spots is written then). Throws the first failure of the
  /// builder's threads (rebinning, baseline removal, the observer, a write). TavriException
  /// "Cannot generate storage for empty spots" without spectra. A second call returns the same
  /// storage and writes nothing; after a cancelled or failed build it throws TavriException:
  /// only destruction is left.
  std::shared_ptr<IStorage> build(Callback& callback) override;

  void setBaselineRemoval(std::unique_ptr<algorithms::IBaselineRemoval> baselineRemoval) override;
  algorithms::IBaselineRemoval* getBaselineRemoval() const override { return baselineRemoval_.get(); }
  void setRebinning(std::unique_ptr<algorithms::Rebinning> rebinning) override;
  algorithms::Rebinning* getRebinning() const override { return rebinning_.get(); }

private:
  struct Spot {
    std::uint64_t raster;
    std::uint64_t x;
    std::uint64_t y;
  };
  struct Pipeline;

  void writeSkeleton(std::uint64_t spectraCount, bool markUnfinished);
  /// Refuses a spectrum that cannot be placed; otherwise the spot index it gets.
  std::uint64_t acceptSpectrum(std::uint64_t raster, const std::vector<double>& mz, const std::vector<float>& intensities);
  /// The next spectrum's place in the block being filled; waits for a free block.
  std::size_t nextPlace();
  /// Counts the spectrum put into its place; a full block goes to the preparing thread.
  void handOver(std::uint64_t raster, std::uint64_t x, std::uint64_t y);
  void handOverBlock();
  // On a preparing thread: the spectra as stored, observed, transposed; then to the writer.
  void prepareBlock(std::size_t index);
  // On the writing thread.
  void writeBlock(std::size_t index);
  void writeImageGroup(std::uint64_t groupIndex);
  /// Writes count columns of each bin's ion image from firstColumn on (row r at
  /// images + r * stride) in whole pages of the file where it can, holding the rest back.
  void writeImageColumns(const float* images, std::uint64_t stride, std::uint64_t count, std::uint64_t firstColumn);
  /// Writes what writeImageColumns held back.
  void writeHeldImagePages();
  /// Hands over the last block and group and waits until all is written; throws a failure.
  void finishBlocks();
  void moveImages(Callback& callback, bool& cancelled);
  void writeSpots();

  std::shared_ptr<HDF5File> file_;
  std::string temporaryDirectory_;
  std::vector<std::shared_ptr<HDF5File>> imageBlockFiles_;
  /// The open "/tmp" of each image block file.
  std::vector<Hdf5DataSet> imageBlockDataSets_;
  std::uint64_t writtenCount_ = 0;
  bool temporaryDirectoryCreated_ = false;
  /// Set by the first build; a build that did not finish cannot be repeated.
  bool buildStarted_ = false;
  std::vector<double> massAxis_;
  std::uint64_t binCount_ = 0;
  std::uint64_t spectraCount_ = 0;
  Hdf5Path spectraPath_;
  Hdf5Path imagesPath_;
  std::string groupName_;
  std::vector<Spot> spots_;
  std::vector<TransformMatrix> rasterTransforms_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> rasterSpotSizes_;
  std::shared_ptr<HDF5Storage> storage_;
  bool compressed_;
  Hdf5DataSet spectraDataset_;
  Hdf5DataSet imagesDataset_;
  std::unique_ptr<algorithms::IBaselineRemoval> baselineRemoval_;
  std::unique_ptr<algorithms::Rebinning> rebinning_;
  /// Uncompressed, the ion images go to the file in whole pages: a page written in two parts
  /// far apart in time may have left the page cache in between, and the second part then
  /// waits for the disk to read the first one back. Per bin: the bytes of its first page (the
  /// page it shares with the bin before it, written at the end) and those after its last
  /// whole page so far, from imageTailStarts_ on (offsets into the dataset).
  bool holdImagePages_ = false;
  std::uint64_t imagesStorageOffset_ = 0;
  std::vector<std::vector<unsigned char>> imageHeads_;
  std::vector<std::vector<unsigned char>> imageTails_;
  std::vector<std::uint64_t> imageTailStarts_;
  /// The blocks, image groups and threads; stopped first on destruction.
  std::unique_ptr<Pipeline> pipeline_;
};

}  // namespace tavri::ms::storage::hdf5
