#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tavri/ms/importer/Attributes.h"

namespace tavri::ms {
class IStorage;
}

namespace tavri::ms::importer {

namespace detail {
class StorageAttributesImpl;
}

/// The attribute definitions of a project that is imported: name, value type, colour and
/// every flag bit of each of its attributes, read once at construction.
class StorageAttributes : public Attributes {
public:
  /// A null storage, or a null attribute in it, is the library's null-object assertion.
  explicit StorageAttributes(const std::shared_ptr<IStorage>& storage);

  bool isEmpty() const override;
  std::uint64_t size() const override;
  std::vector<std::shared_ptr<io::AttributeRegionImport>> getAttributes() const override;

private:
  std::shared_ptr<detail::StorageAttributesImpl> impl_;
};

}  // namespace tavri::ms::importer
