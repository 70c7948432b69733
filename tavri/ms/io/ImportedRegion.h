#pragma once

#include <vector>

#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/io/AttributeRegionValueImport.h"

namespace tavri::ms::io {

/// A region read from an exchange file: outline, meta information, own attribute values and
/// sub-regions, all in file order.
class ImportedRegion {
public:
  ImportedRegion(PolygonSet polygons, MetaInformation metaInformation,
                 std::vector<AttributeRegionValueImportPtr> attributeValues, std::vector<ImportedRegion> subRegions);

  const PolygonSet& getPolygons() const { return polygons_; }
  const MetaInformation& getMetaInformation() const { return metaInformation_; }
  const std::vector<AttributeRegionValueImportPtr>& getAttributeValues() const { return attributeValues_; }
  const std::vector<ImportedRegion>& getSubRegions() const { return subRegions_; }

private:
  PolygonSet polygons_;
  MetaInformation metaInformation_;
  std::vector<AttributeRegionValueImportPtr> attributeValues_;
  std::vector<ImportedRegion> subRegions_;
};

}  // namespace tavri::ms::io
