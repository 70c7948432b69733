#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

class ComponentAnalysis;
class Normalization;

/// A stored linear discriminant model (the trained model of the numerical methods is
/// math::classification::LDAModel). Every getter asks the storage.
class LdaModel : public StorageObject {
public:
  LdaModel(const std::shared_ptr<IStorage>& storage, const std::string& id);

  std::vector<double> getCoefficients() const;
  StorageMatrix getGroupMeans() const;
  /// Empty when not stored.
  StorageMatrix getScores() const;
  std::vector<double> getScalingOffset() const;
  std::vector<double> getScalingQuotient() const;
  MzRange::Range getRanges() const;
  std::int32_t getIntervalProcessingMode() const;
  /// Empty when none was used.
  std::shared_ptr<Normalization> getNormalization() const;
  /// The component analysis the features were projected with before the LDA; empty when none.
  std::shared_ptr<ComponentAnalysis> getComponentAnalysis() const;
};

using LdaModelPtr = std::shared_ptr<LdaModel>;

}  // namespace tavri::ms
