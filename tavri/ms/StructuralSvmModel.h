#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

/// A stored structural support vector machine.
class StructuralSvmModel : public StorageObject {
public:
  StructuralSvmModel(const std::shared_ptr<IStorage>& storage, const std::string& id);

  std::vector<double> getWeights() const;
  std::vector<double> getParameter() const;
  /// The m/z intervals of the features.
  MzRange::Range getRange() const;
};

using StructuralSvmModelPtr = std::shared_ptr<StructuralSvmModel>;

}  // namespace tavri::ms
