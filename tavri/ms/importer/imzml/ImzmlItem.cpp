/*
 * Ties a record to its element name: construction refuses a tag of another name, and later
 * refusals carry the stored name as prefix, so a message tells which element failed.
 */
#include "tavri/ms/importer/imzml/ImzmlItem.h"

#include "tavri/ms/importer/imzml/InvalidImzmlException.h"

namespace tavri::ms::importer::imzml {

ImzmlItem::ImzmlItem(const std::string& expectedName, const ImzmlTag& tag) : name_(expectedName) {
  if (tag.name() != expectedName) throw InvalidImzmlException(expectedName + ": Tried to read tag: " + tag.toString());
}

void ImzmlItem::require(bool b, const std::string& message) const {
  if (!b) refuse(message);
}

void ImzmlItem::refuse(const std::string& message) const { throw InvalidImzmlException(name_ + ": " + message); }

}  // namespace tavri::ms::importer::imzml
