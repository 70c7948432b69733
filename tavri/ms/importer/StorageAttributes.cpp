/*
 * Copies a project's attribute definitions into import objects when it is constructed; the queries
 * then answer from that list without going back to the storage.
 */
#include "tavri/ms/importer/StorageAttributes.h"

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/io/AttributeRegionImport.h"

namespace tavri::ms::importer {

namespace detail {

class StorageAttributesImpl {
public:
  explicit StorageAttributesImpl(const std::shared_ptr<IStorage>& storage) : storage_(storage) {
    // Has to precede the loop, which dereferences the storage.
    TAVRI_ASSERT_NOT_NULL(storage);
    for (const auto& attributeRegion : storage->getAttributeRegions()) {
      TAVRI_ASSERT_NOT_NULL(attributeRegion);
      // A new object for each attribute, so that changing a definition does not touch the
      // project's own attribute. Name and value type go in through the constructor, colour and
      // flags afterwards.
      auto definition =
          std::make_shared<io::AttributeRegionImport>(attributeRegion->getName().toString(), attributeRegion->getValueType());
      definition->setColor(attributeRegion->getColor());
      // Bit by bit over the whole word, so flags this version does not know survive as well.
      for (const auto flag : getAllAttributeFlags()) {
        if (attributeRegion->hasFlag(flag)) definition->addFlag(flag);
      }
      attributes_.push_back(std::move(definition));
    }
  }

  std::shared_ptr<IStorage> storage_;
  std::vector<std::shared_ptr<io::AttributeRegionImport>> attributes_;
};

}  // namespace detail

StorageAttributes::StorageAttributes(const std::shared_ptr<IStorage>& storage)
    : impl_(std::make_shared<detail::StorageAttributesImpl>(storage)) {}

bool StorageAttributes::isEmpty() const { return impl_->attributes_.empty(); }

std::uint64_t StorageAttributes::size() const { return impl_->attributes_.size(); }

std::vector<std::shared_ptr<io::AttributeRegionImport>> StorageAttributes::getAttributes() const {
  // The caller gets its own list but shares the elements: a definition changed through it is
  // changed for later callers too.
  return impl_->attributes_;
}

}  // namespace tavri::ms::importer
