/*
 * Looks each listed spot up in the property vector, so entry i of the result belongs to spot i of
 * the list.
 */
#include "tavri/ms/pipeline/PropIdsCollector.h"

#include <limits>

namespace tavri::ms::pipeline {

PropIdsCollector::PropIdsCollector() {
  registerInput(propertiesInput_, 1, "");
  registerInput(spotsInput_, 1, "");
}

void PropIdsCollector::execute(Callback& callback) {
  callback.status(0, 0, "Collecting propIds");
  const std::vector<unsigned long long>& properties = *propertiesInput_.get();
  std::vector<unsigned long long> result;
  result.reserve(spotsInput_.get()->size());
  for (const std::uint64_t spot : *spotsInput_.get()) {
    // With properties {0, 1}, spot 1 gives 1 and spot 5 gives the maximum value, the marker
    // SpotProperties uses too.
    result.push_back(spot < properties.size() ? properties[spot] : std::numeric_limits<unsigned long long>::max());
  }
  propertiesOutput_.push(result);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
