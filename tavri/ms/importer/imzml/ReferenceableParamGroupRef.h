#pragma once

#include <string>

#include "tavri/ms/importer/imzml/ImzmlItem.h"

namespace tavri::ms::importer::imzml {

/// A reference to a parameter group by its id.
class ReferenceableParamGroupRef : public ImzmlItem {
public:
  static constexpr const char* kElement = "referenceableParamGroupRef";

  explicit ReferenceableParamGroupRef(const ImzmlTag& tag)
      : ImzmlItem(kElement, tag), ref_(tag.attribute("ref", true)) {}

  const std::string& ref() const { return ref_; }

private:
  std::string ref_;
};

}  // namespace tavri::ms::importer::imzml
