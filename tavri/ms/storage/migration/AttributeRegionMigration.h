#pragma once

#include <memory>
#include <vector>

#include "tavri/ms/AttributeRegionPredefined.h"
#include "tavri/ms/storage/migration/StorageMigrationStep.h"

namespace tavri::ms {
class AttributeRegion;
class Region;
}

namespace tavri::ms::storage::migration {

/// Gives a project the predefined attributes ("Date") that newer programs expect, and every
/// region its value of them.
class AttributeRegionMigration : public StorageMigrationStep {
public:
  explicit AttributeRegionMigration(const std::shared_ptr<IStorage>& storage);

  /// Creates a missing attribute, then gives each region from the root down, depth first, its
  /// value ("Date" from the region's own "Date" meta value). Of an attribute that exists, the
  /// regions still without a value (an update that stopped half way) get theirs.
  bool apply() override;
  /// True when an attribute of the list is missing, or predefined with regions without a value.
  bool isNeeded() override;

private:
  /// True for the predefined attribute when some region carries none of its values.
  bool hasRegionsWithoutValue(const AttributeRegion& attribute) const;
  /// The region, then each sub-region with its own sub-regions before the next.
  static void collectRegions(const std::shared_ptr<Region>& region, std::vector<std::shared_ptr<Region>>& regions);

  PredefinedAttributeRegions predefined_;
  std::vector<PredefinedAttribute> kinds_;
};

}  // namespace tavri::ms::storage::migration
