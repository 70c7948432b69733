#include "tavri/ms/SortedIndices.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>

namespace tavri::ms {

namespace {

// Counts what std::set_intersection would write, without storing it.
struct SortedIndicesCounter {
  using iterator_category = std::output_iterator_tag;
  using value_type = void;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = void;

  std::size_t* count;
  SortedIndicesCounter& operator*() { return *this; }
  SortedIndicesCounter& operator++() { return *this; }
  SortedIndicesCounter operator++(int) { return *this; }
  SortedIndicesCounter& operator=(std::uint64_t) {
    ++*count;
    return *this;
  }
};

}  // namespace

bool includesAll(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  std::size_t common = 0;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), SortedIndicesCounter{&common});
  return common == b.size();
}

bool sameIndices(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  return includesAll(a, b) && includesAll(b, a);
}

bool notSameIndices(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  return !sameIndices(a, b);
}

bool sortedContains(const std::vector<std::uint64_t>& indices, std::uint64_t index) {
  if (indices.empty() || index == std::numeric_limits<std::uint64_t>::max()) return false;
  std::size_t low = 0;
  std::size_t high = indices.size() - 1;
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    if (indices[middle] > index) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return indices[low] == index || indices[high] == index;
}

}  // namespace tavri::ms
