/*
 * Walks a square spiral outwards from (0, 0) and stores each position before it steps on: side 3
 * gives (0, 0), (1, 0), (1, 1) and so on up to (1, -1).
 */
#include "tavri/utils/SpiralOffsets.h"

namespace tavri::utils {

SpiralOffsets::SpiralOffsets(std::int32_t side) {
  enum Direction { Right, Up, Left, Down };
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t ring = 1;
  Direction direction = Right;
  // Multiplied in 64 bits, because a side above 46340 would overflow a 32-bit product.
  const std::int64_t count = static_cast<std::int64_t>(side) * side;
  offsets_.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (std::int64_t i = 0; i < count; ++i) {
    offsets_.emplace_back(x, y);
    switch (direction) {
      case Right:
        if (++x == ring) direction = Up;
        break;
      case Up:
        if (++y == ring) direction = Left;
        break;
      case Left:
        if (--x == -ring) direction = Down;
        break;
      case Down:
        if (--y == -ring) {
          ++ring;
          direction = Right;
        }
        break;
    }
  }
}

}  // namespace tavri::utils
