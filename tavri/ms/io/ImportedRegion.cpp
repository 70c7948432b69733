/*
 * Takes its four parts by value and moves each into its member, so a caller that moves a deep
 * sub-region tree in pays for no copy.
 */
#include "tavri/ms/io/ImportedRegion.h"

#include <utility>

namespace tavri::ms::io {

ImportedRegion::ImportedRegion(PolygonSet polygons, MetaInformation metaInformation,
                               std::vector<AttributeRegionValueImportPtr> attributeValues,
                               std::vector<ImportedRegion> subRegions)
    : polygons_(std::move(polygons)),
      metaInformation_(std::move(metaInformation)),
      attributeValues_(std::move(attributeValues)),
      subRegions_(std::move(subRegions)) {}

}  // namespace tavri::ms::io
