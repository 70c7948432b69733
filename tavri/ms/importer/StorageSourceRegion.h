#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/importer/Region.h"

namespace tavri::ms {
class Region;
}

namespace tavri::ms::importer {

/// A stored region of a project that is imported, with the attribute values the region itself
/// holds. Its initial name is the stored region's id, the key an import project knows it by.
class StorageSourceRegion : public Region {
public:
  /// Collects the region's own (not inherited) value of every attribute of its project. The id
  /// must be the region's own: otherwise the library's assertion "Ids have to be equal.".
  StorageSourceRegion(const std::shared_ptr<ms::Region>& region, const std::string& id, const PolygonSet& polygons,
                      std::vector<std::shared_ptr<Region>> children);

  std::vector<std::shared_ptr<io::AttributeRegionValueImport>> getAttributeEntries() const override;

private:
  std::vector<std::shared_ptr<io::AttributeRegionValueImport>> attributeValues_;
};

}  // namespace tavri::ms::importer
