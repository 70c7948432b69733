#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"

namespace tavri::ms {

class SamplePositions;

/// Indices into a list of sample positions; runs of consecutive indices form its intervals.
class PeakList : public MzRange {
public:
  PeakList(const std::shared_ptr<IStorage>& storage, const std::string& id);

  /// One interval per run of consecutive indices, from the position of its first index to
  /// that of its last; a single index gives a point interval.
  Range getIntervals() const override;
  /// The selected indices, as stored for a peak list.
  virtual std::vector<std::uint64_t> getIndices() const;
  virtual std::shared_ptr<SamplePositions> getSamplePositions() const;

protected:
  /// The positions the indices point into.
  std::vector<double> readPositions() const;
  /// positions[index]; an index beyond them (read from the file) is an error, not a wild read.
  double positionOf(const std::vector<double>& positions, std::uint64_t index) const;
};

using PeakListPtr = std::shared_ptr<PeakList>;

}  // namespace tavri::ms
