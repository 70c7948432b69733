/*
 * Sorts a copy of the group numbers, drops repeats and checks that they run from 0 upwards without
 * a gap.
 */
#include "tavri/math/classification/countGroups.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tavri/TavriException.h"

namespace tavri::math::classification {

std::uint64_t countGroups(const std::vector<std::uint64_t>& groups) {
  std::vector<std::uint64_t> distinct(groups);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  if (distinct.empty()) throw std::out_of_range("No groups given");
  if (distinct.front() != 0) throw TavriException("First Group should be '0'");
  for (std::size_t i = 1; i < distinct.size(); ++i) {
    // The groups 2, 0, 1, 0 reduce to 0, 1, 2 and give 3; 0, 1, 3 fail at i = 2 with group 2
    // expected and 3 found.
    if (distinct[i] != distinct[i - 1] + 1) {
      throw TavriException("Expected a monotone increasing sequence. Expected group " +
                           std::to_string(distinct[i - 1] + 1) + " get " + std::to_string(distinct[i]));
    }
  }
  return distinct.size();
}

}  // namespace tavri::math::classification
