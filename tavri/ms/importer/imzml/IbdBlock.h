#pragma once

#include <cstdint>
#include <vector>

namespace tavri::platform {
class ReadOnlyFile;
}

namespace tavri::ms::importer::imzml {

/// One stretch of a binary file read with a single read, from which the arrays inside it are
/// taken without going back to the file. Its memory is kept from stretch to stretch.
class IbdBlock {
public:
  /// Bytes [begin, end) of the file; on a failure the block holds nothing and the failure
  /// (std::system_error, std::runtime_error) is thrown.
  void read(const platform::ReadOnlyFile& file, std::uint64_t begin, std::uint64_t end);
  /// Whether the count bytes at offset all lie in the block.
  bool holds(std::uint64_t offset, std::uint64_t count) const {
    return offset >= begin_ && offset - begin_ <= size_ && count <= size_ - (offset - begin_);
  }
  /// The block's copy of the file's byte at offset, which it holds.
  const char* at(std::uint64_t offset) const { return bytes_.data() + (offset - begin_); }

private:
  std::uint64_t begin_ = 0;
  std::uint64_t size_ = 0;
  // Grown, never shrunk: refilling it clears nothing.
  std::vector<char> bytes_;
};

}  // namespace tavri::ms::importer::imzml
