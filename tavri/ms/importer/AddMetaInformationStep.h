#pragma once

#include <memory>

#include "tavri/ms/importer/RegionImportPostProcessStep.h"

namespace tavri::ms::importer {

/// Gives the stored region the imported region's colour; an empty colour changes nothing.
class AddMetaInformationStep : public RegionImportPostProcessStep {
public:
  void apply(const std::shared_ptr<Region>& imported, const std::shared_ptr<ms::Region>& created) override;
};

}  // namespace tavri::ms::importer
