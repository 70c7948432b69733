#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tavri/ms/importer/Attributes.h"

namespace tavri::ms::importer {

/// The attribute definitions of several sources merged into one set: a name whose definitions
/// all agree on the value type is kept once, with the colour and flags of the last source; a
/// name defined with different types anywhere is dropped, silently, and so is not created.
class NonConflictingAttributes : public Attributes {
public:
  /// The sets in the order of the import's sources; a null set or definition is the null-object
  /// assertion. The merged order is not defined.
  explicit NonConflictingAttributes(const std::vector<std::shared_ptr<Attributes>>& sets);

  bool isEmpty() const override;
  std::uint64_t size() const override;
  std::vector<std::shared_ptr<io::AttributeRegionImport>> getAttributes() const override;

private:
  std::vector<std::shared_ptr<io::AttributeRegionImport>> attributes_;
};

}  // namespace tavri::ms::importer
