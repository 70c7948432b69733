#pragma once

#include <cstdint>
#include <vector>

namespace tavri::math::classification {

/// The number of distinct groups, which must be exactly 0, 1, ..., g-1 (in any order and with
/// repeats). Throws std::out_of_range for no groups and TavriException with "First Group should
/// be '0'" or "Expected a monotone increasing sequence. Expected group <e> get <g>".
std::uint64_t countGroups(const std::vector<std::uint64_t>& groups);

}  // namespace tavri::math::classification
