#pragma once

#include <cstdint>
#include <string>

namespace tavri::platform {

/// A whole file mapped read-only into memory for the object's life. An empty file maps to no
/// memory: data() is null and size() 0.
class MappedFile {
public:
  /// path in the system's narrow encoding; std::system_error when the file cannot be opened
  /// or mapped.
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const char* data() const { return data_; }
  std::uint64_t size() const { return size_; }

private:
  const char* data_ = nullptr;
  std::uint64_t size_ = 0;
};

}  // namespace tavri::platform
