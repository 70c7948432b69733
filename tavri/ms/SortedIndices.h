#pragma once

#include <cstdint>
#include <vector>

namespace tavri::ms {

/// Both lists ascending: true when every element of b occurs in a (as often as in b).
bool includesAll(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);

/// Both lists ascending: includesAll in both directions.
bool sameIndices(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);
bool notSameIndices(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);

/// Binary search in an ascending list; always false for the invalid-index marker
/// (the largest 64-bit value), even when the list holds it.
bool sortedContains(const std::vector<std::uint64_t>& indices, std::uint64_t index);

}  // namespace tavri::ms
