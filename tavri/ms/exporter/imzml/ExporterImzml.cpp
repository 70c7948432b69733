/*
 * Exports a region's spectra as an imzML document and a binary data file that appear under their
 * final names together or not at all. The export first runs checks that can refuse the job:
 * existing targets, an empty region, no registration, too little disk space. It then opens both
 * files under temporary names, lets the writer fill them from a storage source, closes them and
 * renames them. The guard object that owns the two streams deletes the temporary files on every
 * path that doesn't reach a successful commit, exceptions included.
 */
#include "tavri/ms/exporter/imzml/ExporterImzml.h"

#include <boost/numeric/interval.hpp>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <system_error>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/SpatialStorageObject.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/exporter/imzml/StorageSource.h"
#include "tavri/ms/exporter/imzml/writeImzml.h"
#include "tavri/utils/DiskSpace.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/Uuid.h"

namespace tavri::ms::exporter::imzml {

namespace {

const utils::Logger& exporterImzmlLogger() {
  static const utils::Logger logger("ExporterImzml");
  return logger;
}

// Megabytes in the stream's default format (six significant digits), never the locale's.
std::string exporterImzmlMegabytes(std::uint64_t bytes) {
  // 1572864 bytes give "1.5". The classic locale keeps the point and adds no digit grouping,
  // whatever the global locale is.
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << static_cast<double>(bytes) / 1048576;
  return text.str();
}

// The file name without a trailing ".imzml" of any case; the folders are never cut.
std::string exporterImzmlBaseName(const std::string& fileName) {
  static const std::string suffix = ".imzml";
  if (fileName.size() < suffix.size()) {
    return fileName;
  }
  const std::size_t start = fileName.size() - suffix.size();
  for (std::size_t k = 0; k < suffix.size(); ++k) {
    // The suffix is held in lower case, so only the file name's characters are folded:
    // "a/Run.imzML" and "a/Run.IMZML" both give "a/Run". The cast to unsigned char is needed
    // because tolower is undefined for negative values, which bytes of a UTF-8 name can be.
    if (std::tolower(static_cast<unsigned char>(fileName[start + k])) != suffix[k]) {
      return fileName;
    }
  }
  const std::size_t slash = fileName.rfind('/');
  // "folder/.imzml" has no name left before the suffix: keep it as the name.
  return (slash != std::string::npos && slash + 1 == start) ? fileName : fileName.substr(0, start);
}

bool exporterImzmlExists(const std::string& path) {
  std::error_code error;
  // The link itself is examined, not its target, so a dangling symbolic link counts as existing. A
  // status that can't be determined is not not_found either and also blocks the export.
  return std::filesystem::symlink_status(utils::utf8ToLocal8Bit(path), error).type() !=
         std::filesystem::file_type::not_found;
}

void exporterImzmlRemove(const std::string& path) {
  std::error_code ignored;
  // Best effort: a file that is missing or can't be deleted is passed over silently, as cleanup
  // has nobody to report to.
  std::filesystem::remove(utils::utf8ToLocal8Bit(path), ignored);
}

// The two files under temporary names until the export succeeded; removed otherwise.
class ExporterImzmlFiles {
public:
  ExporterImzmlFiles(std::string document, std::string binary)
      : document_(std::move(document)), binary_(std::move(binary)) {
    // Both files share one random tag and stay in the target's folder, so the later rename doesn't
    // have to cross volumes.
    const std::string tag = ".tmp-" + utils::generateUuid().substr(0, 8);
    documentTemporary_ = document_ + tag;
    binaryTemporary_ = binary_ + tag;
  }
  ~ExporterImzmlFiles() {
    if (!committed_) {
      // Closed before the removal, since Windows refuses to delete a file that is still open.
      documentStream_.close();
      binaryStream_.close();
      exporterImzmlRemove(documentTemporary_);
      exporterImzmlRemove(binaryTemporary_);
    }
  }
  ExporterImzmlFiles(const ExporterImzmlFiles&) = delete;
  ExporterImzmlFiles& operator=(const ExporterImzmlFiles&) = delete;

  /// The path that could not be opened, "" when both are open.
  std::string open() {
    documentStream_.open(utils::utf8ToLocal8Bit(documentTemporary_), std::ios::binary | std::ios::trunc);
    if (!documentStream_) return document_;
    binaryStream_.open(utils::utf8ToLocal8Bit(binaryTemporary_), std::ios::binary | std::ios::trunc);
    if (!binaryStream_) return binary_;
    return "";
  }
  std::ofstream& document() { return documentStream_; }
  std::ofstream& binary() { return binaryStream_; }

  /// Closes both; the path whose stream failed, "" when both are whole on disk.
  std::string close() {
    // Closing flushes the last buffered data, so a full disk may show up only here. The fail state
    // also keeps errors of earlier writes, which makes this one test cover the whole stream.
    documentStream_.close();
    if (documentStream_.fail()) return document_;
    binaryStream_.close();
    if (binaryStream_.fail()) return binary_;
    return "";
  }

  /// Gives both their names, the binary data file first: the document refers to it.
  std::string commit() {
    std::error_code error;
    std::filesystem::rename(utils::utf8ToLocal8Bit(binaryTemporary_), utils::utf8ToLocal8Bit(binary_), error);
    if (error) return binary_;
    std::filesystem::rename(utils::utf8ToLocal8Bit(documentTemporary_), utils::utf8ToLocal8Bit(document_), error);
    if (error) {
      // The data file already has its final name here, so the destructor, which knows only the
      // temporary names, would leave it behind without its document.
      exporterImzmlRemove(binary_);
      return document_;
    }
    committed_ = true;
    return "";
  }

private:
  std::string document_;
  std::string binary_;
  std::string documentTemporary_;
  std::string binaryTemporary_;
  std::ofstream documentStream_;
  std::ofstream binaryStream_;
  // Set only after both renames succeeded; until then the destructor deletes the temporary files.
  bool committed_ = false;
};

}  // namespace

ExporterImzml::ExporterImzml() : freeSpace_(&utils::getFreeDiskSpace) {}

ExporterImzml::ExporterImzml(FreeSpaceProvider freeSpace) : freeSpace_(std::move(freeSpace)) {}

void ExporterImzml::exportSpectra(const std::shared_ptr<SpectraGroup>& spectraGroup,
                                  const std::shared_ptr<SpatialStorageObject>& region, const MzRange::Range& intervals,
                                  const std::shared_ptr<Normalization>& normalization, const std::string& fileName,
                                  Callback& callback, bool centroidIntervals) const {
  const std::string base = exporterImzmlBaseName(fileName);
  const std::string documentPath = base + ".imzML";
  const std::string binaryPath = base + ".ibd";
  // Both targets are checked before anything is opened, because a rename at commit could replace
  // an existing file.
  for (const std::string& path : {documentPath, binaryPath}) {
    if (exporterImzmlExists(path)) {
      callback.error("File " + path + " already exists.");
      return;
    }
  }

  const std::shared_ptr<IStorage> storage = spectraGroup->getStorage();
  const SpotList spots = region->getSpots();
  if (spots.empty()) {
    callback.error("Cannot export an empty region.");
    return;
  }
  if (storage->getRegistrations().empty()) {
    callback.error("Cannot export spectra of a project without a registration.");
    return;
  }
  StorageSource source(storage, spots.toVector(), intervals, normalization);
  source.setCentroidIntervals(centroidIntervals);

  // The identifier, the m/z values (once, or with every spectrum) and the intensities, plus a tenth.
  const std::uint64_t values = source.getMaximalValueCount();
  const std::uint64_t count = spots.size();
  // Continuous data stores the m/z values once at 8 bytes each and 4 bytes per intensity;
  // otherwise every spectrum carries both, 12 bytes per value. With 1000 values and 100 spots that
  // is 408016 bytes against 1200016, and with the added tenth 448817 against 1320017.
  const std::uint64_t bytes =
      16 + (source.isContinuous() ? 8 * values + count * values * 4 : count * values * 12);
  const auto needed = static_cast<std::uint64_t>(static_cast<double>(bytes) * 1.1);
  const std::uint64_t free = freeSpace_(fileName);
  exporterImzmlLogger().info() << "Available space on disk: " << exporterImzmlMegabytes(free) << "MB";
  // Free space exactly equal to the need is refused too.
  if (free <= needed) {
    callback.error("Not enough disk space for export. " + exporterImzmlMegabytes(needed) + "MB are needed.");
    return;
  }
  exporterImzmlLogger().info() << "exporting to " << documentPath << " " << binaryPath;

  ExporterImzmlFiles files(documentPath, binaryPath);
  std::string failed = files.open();
  if (!failed.empty()) {
    callback.error("Cannot write file " + failed + ".");
  } else {
    const bool written = writeImzml(source, &files.document(), &files.binary(), callback);
    // Runs even when the writer reported failure, but a close error is passed on only if the
    // callback holds no error yet, so the first cause stays visible.
    failed = files.close();
    if (!failed.empty() && !callback.hasError()) {
      callback.error("Error writing file " + failed + ".");
    }
    // All four conditions are needed: a cancelled export can have intact streams and no error, yet
    // must not get its final names.
    if (written && failed.empty() && !callback.hasError() && !callback.isCancelled()) {
      failed = files.commit();
      if (!failed.empty()) {
        callback.error("Cannot write file " + failed + ".");
      }
    }
  }
  callback.finished();
}

}  // namespace tavri::ms::exporter::imzml
