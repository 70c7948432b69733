#include "tavri/ms/CorrelationMzRange.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

CorrelationMzRange::CorrelationMzRange(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : ThresholdMzRange(storage, id) {
  setType("CorrelationMzRange");
}

std::vector<std::uint64_t> CorrelationMzRange::getIndices() const {
  const auto values = getValues();
  const auto pValues = getPValues();
  const double pValueThreshold = getPValueThreshold();
  std::vector<std::uint64_t> indices;
  for (const auto index : selectIndices(values, getThreshold(), getThresholdMode())) {
    // The lists come from the file: a position without a p-value is not significant.
    if (index < pValues.size() && pValueThreshold > pValues[index]) indices.push_back(index);
  }
  return indices;
}

std::vector<double> CorrelationMzRange::getPValues() const { return requireStorage()->getPValues(*this); }

double CorrelationMzRange::getPValueThreshold() const { return requireStorage()->getPValueThreshold(*this); }

}  // namespace tavri::ms
