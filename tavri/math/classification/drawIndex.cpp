#include "tavri/math/classification/drawIndex.h"

#include "tavri/Assert.h"

namespace tavri::math::classification {

std::uint64_t drawIndex(std::mt19937& generator, std::uint64_t size) {
  constexpr std::uint64_t range = std::uint64_t{1} << 32;
  TAVRI_ASSERT(size > 0 && size <= range, "Cannot draw an index from " << size << " entries");
  if (size == 1) return 0;
  // When size divides 2^32 every bucket is complete and no draw is refused.
  const bool everyBucketComplete = range % size == 0;
  const std::uint64_t completeBuckets = (range - 1) / size;
  for (;;) {
    const std::uint64_t u = generator();
    if (everyBucketComplete || u / size < completeBuckets) return u % size;
  }
}

}  // namespace tavri::math::classification
