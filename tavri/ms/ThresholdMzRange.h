#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/PeakList.h"

namespace tavri::ms {

/// One value per sample position and a threshold: mode 1 keeps the positions whose value is
/// at or above the threshold, mode 0 those below it (NaN counts as below), any other mode none.
class ThresholdMzRange : public PeakList {
public:
  ThresholdMzRange(const std::shared_ptr<IStorage>& storage, const std::string& id);

  /// Joined runs when consecutive bins are joined, otherwise one point interval per index.
  Range getIntervals() const override;
  /// The positions that pass the threshold, ascending.
  std::vector<std::uint64_t> getIndices() const override;
  virtual void setJoinConsecutiveBins(bool join);
  virtual bool getJoinConsecutiveBins() const;

  /// The stored values, one per sample position.
  std::vector<double> getValues() const;
  double getThreshold() const;
  void setThreshold(double threshold);
  std::int32_t getThresholdMode() const;
  void setThresholdMode(std::int32_t mode);

protected:
  /// The positions i whose (values[i] >= threshold ? 1 : 0) equals the mode.
  static std::vector<std::uint64_t> selectIndices(const std::vector<double>& values, double threshold,
                                                  std::int32_t mode);
};

using ThresholdMzRangePtr = std::shared_ptr<ThresholdMzRange>;

}  // namespace tavri::ms
