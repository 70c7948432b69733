#pragma once

#include <memory>
#include <vector>

#include "tavri/ms/importer/RegionImportPostProcessStep.h"

namespace tavri::ms::importer {

/// The steps every region created by an import passes through, in the order added; owns them.
class PostProcessStepList {
public:
  /// Appends the step; when appending fails, the step is destroyed before the failure leaves.
  void add(std::unique_ptr<RegionImportPostProcessStep> step);
  /// Runs every step on the pair, in order.
  void applyAll(const std::shared_ptr<Region>& imported, const std::shared_ptr<ms::Region>& created) const;

private:
  std::vector<std::unique_ptr<RegionImportPostProcessStep>> steps_;
};

}  // namespace tavri::ms::importer
