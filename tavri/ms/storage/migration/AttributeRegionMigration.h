#pragma once

#include <memory>
#include <vector>

#include "tavri/ms/AttributeRegionPredefined.h"
#include "tavri/ms/storage/migration/StorageMigrationStep.h"

namespace tavri::ms {
class Region;
}

namespace tavri::ms::storage::migration {

/// Gives a project the predefined attributes ("Date") that newer programs expect, and every
/// region its value of them.
class AttributeRegionMigration : public StorageMigrationStep {
public:
  explicit AttributeRegionMigration(const std::shared_ptr<IStorage>& storage);

  /// Creates a missing attribute, then gives each region from the root down, depth first, its
  /// value ("Date" from the region's own "Date" meta value), and finishes the attribute last.
  /// An attribute left unfinished by an update that stopped gives the regions still without a
  /// value theirs.
  bool apply() override;
  /// True when an attribute of the list is missing or unfinished.
  bool isNeeded() override;

private:
  /// The region, then each sub-region with its own sub-regions before the next.
  static void collectRegions(const std::shared_ptr<Region>& region, std::vector<std::shared_ptr<Region>>& regions);

  PredefinedAttributeRegions predefined_;
  std::vector<PredefinedAttribute> kinds_;
};

}  // namespace tavri::ms::storage::migration
