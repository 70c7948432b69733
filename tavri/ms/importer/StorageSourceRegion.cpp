/*
 * Turns a stored region into an import region by asking the project's region attributes, in the
 * storage's order, for the value this region holds itself, and keeps every value found under its
 * attribute's name for the import to fetch later.
 */
#include "tavri/ms/importer/StorageSourceRegion.h"

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/io/AttributeRegionValueImport.h"

namespace tavri::ms::importer {

StorageSourceRegion::StorageSourceRegion(const std::shared_ptr<ms::Region>& region, const std::string& id,
                                         const PolygonSet& polygons, std::vector<std::shared_ptr<Region>> children)
    : Region(id, polygons, std::move(children)) {
  // The base class is already built when these checks run; the region must be proven non-null
  // before its id and its storage are read from it.
  TAVRI_ASSERT_NOT_NULL(region);
  TAVRI_ASSERT(region->getId() == id, "Ids have to be equal.");
  const std::shared_ptr<IStorage> storage = region->getStorage();
  TAVRI_ASSERT_NOT_NULL(storage);
  for (const auto& attribute : storage->getAttributeRegions()) {
    TAVRI_ASSERT_NOT_NULL(attribute);
    // Only what the region holds itself: an inherited value arrives with its ancestor.
    if (const auto value = attribute->getValueOfRegion(*region, false)) {
      attributeValues_.push_back(
          std::make_shared<io::AttributeRegionValueImport>(attribute->getName().toString(), value->getValue()));
    }
  }
}

std::vector<std::shared_ptr<io::AttributeRegionValueImport>> StorageSourceRegion::getAttributeEntries() const {
  return attributeValues_;
}

}  // namespace tavri::ms::importer
