#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

class BinarySvmModel;
class Normalization;

/// A stored multi-class support vector machine: one binary model per separated class.
class SvmModel : public StorageObject {
public:
  SvmModel(const std::shared_ptr<IStorage>& storage, const std::string& id);

  std::vector<std::shared_ptr<BinarySvmModel>> getBinarySvmModels() const;
  std::vector<std::uint64_t> getGroups() const;
  /// Empty when not stored.
  StorageMatrix getLoadings() const;
  /// Empty when not stored.
  StorageMatrix getScores() const;
  std::vector<double> getScalingOffset() const;
  std::vector<double> getScalingQuotient() const;
  MzRange::Range getRanges() const;
  std::int32_t getIntervalProcessingMode() const;
  /// Empty when none was used.
  std::shared_ptr<Normalization> getNormalization() const;
};

using SvmModelPtr = std::shared_ptr<SvmModel>;

}  // namespace tavri::ms
