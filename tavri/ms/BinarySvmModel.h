#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

/// One two-class machine of a stored multi-class SVM: it separates its group from the others.
class BinarySvmModel : public StorageObject {
public:
  BinarySvmModel(const std::shared_ptr<IStorage>& storage, const std::string& id);

  /// The weights of the support vectors.
  std::vector<double> getAlphas() const;
  /// The support vectors.
  StorageMatrix getBaseVectors() const;
  /// The bias.
  double getBeta() const;
  /// The kernel parameter.
  double getGamma() const;
  std::uint64_t getGroup() const;
};

using BinarySvmModelPtr = std::shared_ptr<BinarySvmModel>;

}  // namespace tavri::ms
