#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tavri::ms {

/// The spots of a stored object: spot indices, ascending and free of duplicates, so two
/// lists are equal exactly when they hold the same spots.
class SpotList {
public:
  using const_iterator = std::vector<std::uint64_t>::const_iterator;

  SpotList() = default;
  /// Sorts the indices and drops repeated ones.
  explicit SpotList(std::vector<std::uint64_t> spots);
  SpotList(std::initializer_list<std::uint64_t> spots);

  /// Adds spots, keeping the list sorted and distinct; true when a repeated spot was met.
  bool add(const std::vector<std::uint64_t>& spots);

  std::size_t size() const { return spots_.size(); }
  bool empty() const { return spots_.empty(); }
  std::uint64_t operator[](std::size_t index) const { return spots_[index]; }
  const_iterator begin() const { return spots_.begin(); }
  const_iterator end() const { return spots_.end(); }
  const std::vector<std::uint64_t>& toVector() const { return spots_; }

  /// True when every spot of the other list is in this one.
  bool includesAll(const SpotList& other) const;
  /// This list without the spots of the other.
  SpotList without(const SpotList& other) const;
  /// The spots in both lists.
  SpotList intersection(const SpotList& other) const;

  friend bool operator==(const SpotList& a, const SpotList& b) { return a.spots_ == b.spots_; }
  friend bool operator!=(const SpotList& a, const SpotList& b) { return a.spots_ != b.spots_; }

private:
  std::vector<std::uint64_t> spots_;
};

}  // namespace tavri::ms
