/*
 * Merges attribute definitions into a storage in two stages. Construction indexes the definitions
 * by name and compares their value types with the attributes already stored, so conflicts can be
 * read before anything is written. importAttributes then walks the same name list and creates what
 * is neither in conflict nor present.
 */
#include "tavri/ms/io/AttributeRegionImporter.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/ObjectName.h"

namespace tavri::ms::io {

AttributeRegionImporter::AttributeRegionImporter(std::shared_ptr<IStorage> targetStorage,
                                                 const std::vector<AttributeRegionImportPtr>& imports)
    : targetStorage_(targetStorage) {
  TAVRI_ASSERT_NOT_NULL(targetStorage);
  // Indexing comes first, as findConflicts walks the names it collects.
  index(imports);
  findConflicts();
}

AttributeRegionImporter::AttributeRegionImporter(std::shared_ptr<IStorage> targetStorage,
                                                 const RegionImportDataPtr& importData)
    : targetStorage_(targetStorage) {
  TAVRI_ASSERT_NOT_NULL(targetStorage);
  TAVRI_ASSERT_NOT_NULL(importData);
  index(importData->getAttributes());
  findConflicts();
}

void AttributeRegionImporter::index(const std::vector<AttributeRegionImportPtr>& imports) {
  for (const auto& attributeRegion : imports) {
    TAVRI_ASSERT_NOT_NULL(attributeRegion);
    // emplace leaves an existing entry alone, so a repeated name is neither replaced nor listed
    // twice. Keys are compared exactly here: "Size" and "size" are two entries.
    if (importData_.emplace(attributeRegion->getName(), attributeRegion).second) {
      names_.push_back(attributeRegion->getName());
    }
  }
}

// Runs once, from the constructors; attributes added to the storage later do not change the
// conflict list.
void AttributeRegionImporter::findConflicts() {
  for (const auto& name : names_) {
    const auto& definition = importData_.at(name);
    const auto existing = AttributeRegion::findByNameIgnoringCase(targetStorage_, name);
    if (existing && existing->getValueType() != definition->getValueType()) {
      conflicts_.emplace_back(definition, AttributeRegionImportConflictTypes::INCOMPATIBLE_TYPES);
    }
  }
}

bool AttributeRegionImporter::isConflict(const std::string& name) const {
  return std::any_of(conflicts_.begin(), conflicts_.end(),
                     [&](const AttributeRegionImportConflict& conflict) { return conflict.getName() == name; });
}

void AttributeRegionImporter::importAttributes() {
  for (const auto& name : names_) {
    if (isConflict(name)) continue;
    // Asked anew for each name, so attributes that appeared since construction are respected too.
    const auto& attributeRegion = importData_.at(name);
    // The target keeps an attribute it has, with its own colour and flags.
    if (AttributeRegion::findByNameIgnoringCase(targetStorage_, name)) continue;
    const auto created =
        targetStorage_->addAttributeRegion(ObjectName(name), static_cast<std::int32_t>(attributeRegion->getValueType()));
    const auto color = attributeRegion->getColor();
    // An empty colour counts as set, hence the second test.
    if (color && !color->empty()) created->setColor(*color);
    // Hands the flags over one bit at a time: 5 becomes setFlag(1) and setFlag(4). The shift is
    // unsigned so that it also reaches the top bit.
    for (int bit = 0; bit < 32; ++bit) {
      const auto flag = static_cast<std::int32_t>(std::uint32_t{1} << bit);
      if (attributeRegion->hasFlag(flag)) created->setFlag(flag);
    }
  }
}

}  // namespace tavri::ms::io
