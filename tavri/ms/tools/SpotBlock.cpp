/*
 * Splits the spot list in one pass: with blockSize 4, the spots 5, 6, 7, 9, 10 become runs of 3, 1
 * and 1.
 */
#include "tavri/ms/tools/SpotBlock.h"

#include <algorithm>

namespace tavri::ms::tools {

std::vector<SpotBlock> findSpotBlocks(const SpotList& spots, std::size_t blockSize) {
  blockSize = std::max<std::size_t>(blockSize, 1);
  std::vector<SpotBlock> blocks;
  std::size_t h = 0;
  while (h < spots.size()) {
    std::size_t m = 1;
    while (h + m < spots.size() && (h + m) % blockSize != 0 && spots[h + m] == spots[h] + m) ++m;
    blocks.push_back({h, spots[h], m});
    h += m;
  }
  return blocks;
}

}  // namespace tavri::ms::tools
