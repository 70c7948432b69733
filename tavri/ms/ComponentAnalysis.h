#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/SpatialStorageObject.h"
#include "tavri/ms/StorageMatrix.h"

namespace tavri::ms {

class Normalization;
class SamplePositions;

/// The factorisation of a component analysis over the analysed spots (PCA, NMF, pLSA, and the
/// projections of LDA and SVM classifiers). Only its kinds are stored; every getter asks the
/// storage.
class ComponentAnalysis : public SpatialStorageObject {
public:
  ComponentAnalysis(const std::shared_ptr<IStorage>& storage, const std::string& id);

  /// One base vector per component, over the analysed m/z intervals.
  StorageMatrix getBaseVectors() const;
  /// The weight of each component in each spot.
  StorageMatrix getCoefficients() const;
  /// PCA's latent values; empty when not stored.
  std::vector<double> getLatent() const;
  /// PCA's means; empty when not stored.
  std::vector<double> getMeans() const;
  /// The feature scaling applied before the analysis; empty when none was stored.
  std::vector<double> getScalingOffset() const;
  std::vector<double> getScalingQuotient() const;
  /// The analysed m/z intervals; empty when none were stored.
  MzRange::Range getRanges() const;
  /// 0 maximum, 1 mean.
  std::int32_t getIntervalProcessingMode() const;
  /// Empty when none was used.
  std::shared_ptr<Normalization> getNormalization() const;
  std::shared_ptr<SamplePositions> getSamplePositions() const;
  std::int32_t getSmoothingStrength() const;
};

using ComponentAnalysisPtr = std::shared_ptr<ComponentAnalysis>;

}  // namespace tavri::ms
