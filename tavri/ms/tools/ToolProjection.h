#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"
#include "tavri/ms/tools/ITool.h"

namespace tavri::ms {
class AbstractRegion;
class ComponentAnalysis;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Projects the spectra of regions onto the components of a stored PCA: the spots' intensities
/// in the PCA's m/z intervals are scaled and centred as the PCA's data were and multiplied by
/// its loadings. The scores are stored as a new PCA that copies everything else (loadings,
/// latent values, means, scaling, intervals, mass axis and smoothing strength) from the source.
class ToolProjection : public ITool {
public:
  /// The smoothing strength smooths the new spectra; the stored one is the source PCA's.
  ToolProjection(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                 std::shared_ptr<ComponentAnalysis> componentAnalysis, std::shared_ptr<Normalization> normalization,
                 std::vector<std::shared_ptr<AbstractRegion>> regions,
                 pipeline::IntervalProcessingMode intervalProcessingMode, pipeline::SmoothingStrength smoothingStrength,
                 std::string name);
  ~ToolProjection() override;

  /// Steps 0 to 3 of 3. Refuses, in this order: "SpectraGroup empty", "No Spots available",
  /// "Component Analysis is not a PCA", "Can not project data with old Component Analysis
  /// objects" (a PCA without intervals), then the spot loader's errors.
  bool run(Callback& callback) override;

private:
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<ComponentAnalysis> componentAnalysis_;
  std::shared_ptr<Normalization> normalization_;
  std::vector<std::shared_ptr<AbstractRegion>> regions_;
  pipeline::IntervalProcessingMode intervalProcessingMode_;
  pipeline::SmoothingStrength smoothingStrength_;
};

}  // namespace tavri::ms::tools
