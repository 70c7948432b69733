#pragma once

#include <cstddef>
#include <vector>

namespace tavri::math::filtering {

/// Buffers up to this many doubles (32 MiB) keep their memory between calls.
constexpr std::size_t kScratchBufferKeptSize = std::size_t{1} << 22;

/// A per-thread working buffer of `size` doubles (contents unspecified), one per tag type.
/// Filters of long spectra would otherwise allocate megabytes per call, which the allocator
/// returns to the system and faults in again every time: that costs more than the filtering.
/// The buffer stays valid until the next call with the same tag on the same thread, so each
/// use site needs its own tag.
template <typename Tag>
std::vector<double>& scratchBuffer(std::size_t size) {
  thread_local std::vector<double> buffer;
  if (buffer.capacity() > kScratchBufferKeptSize && size <= kScratchBufferKeptSize) {
    std::vector<double>().swap(buffer);
  }
  buffer.resize(size);
  return buffer;
}

}  // namespace tavri::math::filtering
