/*
 * Writes exports under a temporary name and moves them into place at the end. The order is open,
 * write, commit; discard, which the destructor also calls, drops whatever was not committed. An
 * empty temporary_ means that nothing is left to remove, which makes a repeated discard harmless.
 */
#include "tavri/ms/exporter/ExportFile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "tavri/utils/Encoding.h"
#include "tavri/utils/StringUtils.h"
#include "tavri/utils/Uuid.h"

namespace tavri::ms::exporter {

namespace {

// Large writes: a CSV export of many spectra is gigabytes of short rows.
constexpr std::size_t kExportFileBufferBytes = 1 << 20;

}  // namespace

ExportFile::ExportFile(std::string target) : target_(std::move(target)) {}

ExportFile::~ExportFile() { discard(); }

bool ExportFile::open() {
  const std::filesystem::path target = utils::utf8ToLocal8Bit(target_);
  std::error_code error;
  const auto status = std::filesystem::status(target, error);
  if (std::filesystem::is_directory(status)) return false;
  if (std::filesystem::exists(status)) {
    // Opening for appending changes nothing but fails where the file may not be written.
    std::ofstream probe(target, std::ios::binary | std::ios::app);
    if (!probe) return false;
  }
  // The temporary name extends the target's path, so both lie in one folder and the rename need
  // not copy data; the random part keeps parallel exports to one target apart.
  temporary_ = target_ + ".tmp-" + utils::generateUuid().substr(0, 8);
  buffer_.resize(kExportFileBufferBytes);
  // Set before the stream opens, because a buffer given later may be ignored.
  stream_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  stream_.open(utils::utf8ToLocal8Bit(temporary_), std::ios::binary | std::ios::trunc);
  open_ = static_cast<bool>(stream_);
  return open_;
}

bool ExportFile::commit() {
  if (!open_) return false;
  // Closing flushes the buffer and sets the fail bit on an error, so fail() is tested only
  // afterwards.
  stream_.close();
  open_ = false;
  std::error_code error;
  if (!stream_.fail()) {
    std::filesystem::rename(utils::utf8ToLocal8Bit(temporary_), utils::utf8ToLocal8Bit(target_), error);
    if (!error) {
      temporary_.clear();
      return true;
    }
  }
  // Reached when writing, closing or renaming failed; the temporary file is of no use then.
  std::filesystem::remove(utils::utf8ToLocal8Bit(temporary_), error);
  temporary_.clear();
  return false;
}

void ExportFile::discard() {
  if (open_) stream_.close();
  open_ = false;
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(utils::utf8ToLocal8Bit(temporary_), ignored);
    temporary_.clear();
  }
}

void writeExportFile(const std::string& path, const std::string& bytes) {
  ExportFile file(path);
  if (!file.open()) throw std::runtime_error("Unable to create file " + path);
  file.write(bytes);
  if (!file.commit()) throw std::runtime_error("Unable to write file " + path);
}

std::string withSuffix(const std::string& path, const std::string& suffix) {
  return utils::endsWith(path, suffix) ? path : path + suffix;
}

}  // namespace tavri::ms::exporter
