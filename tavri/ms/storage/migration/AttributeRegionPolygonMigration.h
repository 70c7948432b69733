#pragma once

#include <memory>

#include "tavri/ms/storage/migration/StorageMigrationStep.h"

namespace tavri::ms::storage::migration {

/// Gives attribute regions that have values but no outline the outlines of their values (the
/// union of the outlines of the regions that carry each value) and their own.
class AttributeRegionPolygonMigration : public StorageMigrationStep {
public:
  explicit AttributeRegionPolygonMigration(const std::shared_ptr<IStorage>& storage);

  bool apply() override;
  /// True when an attribute region has values but no outline.
  bool isNeeded() override;
};

}  // namespace tavri::ms::storage::migration
