/*
 * Collects owned steps and runs them one after another on a pair of imported and created region;
 * an exception from one step skips the steps after it.
 */
#include "tavri/ms/importer/PostProcessStepList.h"

#include <utility>

#include "tavri/Assert.h"

namespace tavri::ms::importer {

void PostProcessStepList::add(std::unique_ptr<RegionImportPostProcessStep> step) {
  TAVRI_ASSERT_NOT_NULL(step);
  steps_.push_back(std::move(step));
}

void PostProcessStepList::applyAll(const std::shared_ptr<Region>& imported,
                                   const std::shared_ptr<ms::Region>& created) const {
  for (const auto& step : steps_) step->apply(imported, created);
}

}  // namespace tavri::ms::importer
