#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tavri::utils {

/// The side × side offsets around a pixel in spiral order (ring by ring, starting at (0, 0)
/// and moving right), so that a search stops at the nearest ring that holds a hit.
class SpiralOffsets {
public:
  using Offset = std::pair<std::int32_t, std::int32_t>;

  explicit SpiralOffsets(std::int32_t side);

  std::vector<Offset>::const_iterator begin() const { return offsets_.begin(); }
  std::vector<Offset>::const_iterator end() const { return offsets_.end(); }
  std::size_t size() const { return offsets_.size(); }
  const Offset& operator[](std::size_t index) const { return offsets_[index]; }

private:
  std::vector<Offset> offsets_;
};

}  // namespace tavri::utils
