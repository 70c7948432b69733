#pragma once

#include <memory>

#include "tavri/ms/importer/AttributeRegionsByName.h"
#include "tavri/ms/importer/RegionImportPostProcessStep.h"

namespace tavri::ms::importer {

/// Gives the stored region the attribute values the imported region carries. A value whose
/// attribute the project lacks, whose type differs from the attribute's, or that the attribute
/// cannot take for this region (an inheritable value already above or below it) is skipped.
class AddAttributeOfRegion : public RegionImportPostProcessStep {
public:
  /// Keeps its own copy of the map.
  explicit AddAttributeOfRegion(AttributeRegionsByName attributes);

  void apply(const std::shared_ptr<Region>& imported, const std::shared_ptr<ms::Region>& created) override;

private:
  AttributeRegionsByName attributes_;
};

}  // namespace tavri::ms::importer
