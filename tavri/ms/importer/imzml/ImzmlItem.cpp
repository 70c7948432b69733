#include "tavri/ms/importer/imzml/ImzmlItem.h"

#include "tavri/Assert.h"

namespace tavri::ms::importer::imzml {

ImzmlItem::ImzmlItem(const std::string& expectedName, const ImzmlTag& tag) : name_(expectedName) {
  const std::string& name = expectedName;
  TAVRI_ASSERT(tag.name() == name, expectedName << ": Tried to read tag: " << tag.toString());
}

void ImzmlItem::require(bool b, const std::string& message) const { TAVRI_ASSERT(b, name_ << ": " << message); }

}  // namespace tavri::ms::importer::imzml
