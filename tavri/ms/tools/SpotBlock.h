#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavri/ms/SpotList.h"

namespace tavri::ms::tools {

/// A run of consecutive spot indices read with one storage request.
struct SpotBlock {
  /// Position of the block's first spot in the spot list.
  std::size_t position = 0;
  std::uint64_t firstSpot = 0;
  std::size_t count = 0;

  friend bool operator==(const SpotBlock& a, const SpotBlock& b) {
    return a.position == b.position && a.firstSpot == b.firstSpot && a.count == b.count;
  }
};

/// Cuts the spot list into runs of consecutive spot indices. A run also ends before every list
/// position divisible by blockSize, so a block holds at most blockSize spots and the blocks of
/// two lists that share a prefix start alike. A blockSize of 0 counts as 1.
std::vector<SpotBlock> findSpotBlocks(const SpotList& spots, std::size_t blockSize);

}  // namespace tavri::ms::tools
