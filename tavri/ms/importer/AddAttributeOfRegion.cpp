/*
 * Copies attribute values from an imported region to its stored counterpart, matching them by
 * name. Each entry is judged by itself, so one that does not fit is skipped and the rest still
 * apply.
 */
#include "tavri/ms/importer/AddAttributeOfRegion.h"

#include <utility>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/importer/Region.h"
#include "tavri/ms/io/AttributeRegionValueImport.h"

namespace tavri::ms::importer {

AddAttributeOfRegion::AddAttributeOfRegion(AttributeRegionsByName attributes) : attributes_(std::move(attributes)) {}

void AddAttributeOfRegion::apply(const std::shared_ptr<Region>& imported, const std::shared_ptr<ms::Region>& created) {
  TAVRI_ASSERT_NOT_NULL(imported);
  TAVRI_ASSERT_NOT_NULL(created);
  for (const auto& entry : imported->getAttributeEntries()) {
    TAVRI_ASSERT_NOT_NULL(entry);
    const auto found = attributes_.find(entry->getName());
    // A null attribute in the map counts as missing.
    if (found == attributes_.end() || !found->second) continue;
    const auto& attribute = found->second;
    // The type must agree before the value is handed over.
    if (attribute->getValueType() != entry->getValueType()) continue;
    if (!attribute->canAddRegion(*created)) continue;
    attribute->setValueOfRegion(created, entry->getValue());
  }
}

}  // namespace tavri::ms::importer
