#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

/// Per-spot normalisation factors and the target value they were computed for.
class Normalization : public StorageObject {
public:
  Normalization(const std::shared_ptr<IStorage>& storage, const std::string& id);

  double getTargetValue() const;
  /// One factor per spot of the spectra group.
  std::vector<double> getValues() const;
};

using NormalizationPtr = std::shared_ptr<Normalization>;

}  // namespace tavri::ms
