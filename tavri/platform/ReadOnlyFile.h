#pragma once

#include <cstdint>
#include <string>

namespace tavri::platform {

/// A file opened for reading at any offset (pread), from any number of threads at once. Nothing
/// of it is mapped: the pages read stay in the system's file cache, which may drop them, and
/// never count as the process's memory, however large the file.
class ReadOnlyFile {
public:
  /// path in the system's narrow encoding; std::system_error when the file cannot be opened or
  /// is a folder (EISDIR).
  explicit ReadOnlyFile(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  /// The size when the file was opened.
  std::uint64_t size() const { return size_; }
  /// Exactly count bytes from offset into buffer: std::system_error when the system refuses the
  /// read, std::runtime_error naming the file when it ends before the last byte (it shrank).
  void readAt(std::uint64_t offset, std::uint64_t count, void* buffer) const;

private:
  std::string path_;
  int handle_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace tavri::platform
