#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/ThresholdMzRange.h"

namespace tavri::ms {

/// A threshold range over correlation values that also keeps one p-value per position: a
/// position passes only when its p-value lies strictly below the p-value threshold.
class CorrelationMzRange : public ThresholdMzRange {
public:
  CorrelationMzRange(const std::shared_ptr<IStorage>& storage, const std::string& id);

  std::vector<std::uint64_t> getIndices() const override;
  std::vector<double> getPValues() const;
  double getPValueThreshold() const;
};

using CorrelationMzRangePtr = std::shared_ptr<CorrelationMzRange>;

}  // namespace tavri::ms
