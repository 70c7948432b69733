#include "tavri/ms/SpotList.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace tavri::ms {

SpotList::SpotList(std::vector<std::uint64_t> spots) : spots_(std::move(spots)) {
  // Stored lists come in order: a project's whole list of spots is looked over once, not sorted.
  if (!std::is_sorted(spots_.begin(), spots_.end())) std::sort(spots_.begin(), spots_.end());
  spots_.erase(std::unique(spots_.begin(), spots_.end()), spots_.end());
}

SpotList::SpotList(std::initializer_list<std::uint64_t> spots) : SpotList(std::vector<std::uint64_t>(spots)) {}

bool SpotList::add(const std::vector<std::uint64_t>& spots) {
  const std::size_t expected = spots_.size() + spots.size();
  const auto held = static_cast<std::ptrdiff_t>(spots_.size());
  spots_.insert(spots_.end(), spots.begin(), spots.end());
  // The held spots are in order already, and added lists mostly come from other lists: only the
  // new part is sorted, if at all, then merged in. A region's 10^5 spots are no longer sorted again.
  const auto added = spots_.begin() + held;
  if (!std::is_sorted(added, spots_.end())) std::sort(added, spots_.end());
  std::inplace_merge(spots_.begin(), added, spots_.end());
  spots_.erase(std::unique(spots_.begin(), spots_.end()), spots_.end());
  return spots_.size() != expected;
}

bool SpotList::includesAll(const SpotList& other) const {
  return std::includes(spots_.begin(), spots_.end(), other.spots_.begin(), other.spots_.end());
}

SpotList SpotList::without(const SpotList& other) const {
  SpotList result;
  std::set_difference(spots_.begin(), spots_.end(), other.spots_.begin(), other.spots_.end(),
                      std::back_inserter(result.spots_));
  return result;
}

SpotList SpotList::intersection(const SpotList& other) const {
  SpotList result;
  std::set_intersection(spots_.begin(), spots_.end(), other.spots_.begin(), other.spots_.end(),
                        std::back_inserter(result.spots_));
  return result;
}

}  // namespace tavri::ms
