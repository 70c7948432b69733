#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/ThresholdMzRange.h"

namespace tavri::ms {

/// A threshold range over the p-values of a hypothesis test: the threshold applies to the
/// Benjamini–Hochberg adjusted p-values, and its bins are never joined.
class HypothesisTestMzRange : public ThresholdMzRange {
public:
  HypothesisTestMzRange(const std::shared_ptr<IStorage>& storage, const std::string& id);

  std::vector<std::uint64_t> getIndices() const override;
  /// Always fails: the bins of a hypothesis test stay apart.
  void setJoinConsecutiveBins(bool join) override;
  /// Always false.
  bool getJoinConsecutiveBins() const override;

  /// The adjusted p-values; the stored ones are ThresholdMzRange::getValues.
  std::vector<double> getValues() const;
};

using HypothesisTestMzRangePtr = std::shared_ptr<HypothesisTestMzRange>;

}  // namespace tavri::ms
