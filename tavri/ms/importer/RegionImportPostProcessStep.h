#pragma once

#include <memory>

namespace tavri::ms {
class Region;
}

namespace tavri::ms::importer {

class Region;

/// Carries more of an imported region into the stored region the import created for it. A step
/// keeps neither region.
class RegionImportPostProcessStep {
public:
  virtual ~RegionImportPostProcessStep();
  virtual void apply(const std::shared_ptr<Region>& imported, const std::shared_ptr<ms::Region>& created) = 0;
};

}  // namespace tavri::ms::importer
