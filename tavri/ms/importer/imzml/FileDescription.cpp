/*
 * Builds the content record from the matching child and, once all children are seen, insists that
 * there was one.
 */
#include "tavri/ms/importer/imzml/FileDescription.h"

namespace tavri::ms::importer::imzml {

FileDescription::FileDescription(const ImzmlTag& tag) : ImzmlItem(kElement, tag) {
  for (const auto& child : tag.children()) {
    if (child.name() == FileContent::kElement) {
      fileContent_.emplace(child);
    }
  }
  require(fileContent_.has_value(), "Expected tag fileContent not found");
}

}  // namespace tavri::ms::importer::imzml
