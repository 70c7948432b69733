#include "tavri/ms/importer/imzml/ImzmlTag.h"

#include <utility>

#include "tavri/ms/importer/imzml/InvalidImzmlException.h"

namespace tavri::ms::importer::imzml {

ImzmlTag::ImzmlTag(std::string name) : name_(std::move(name)) {}

void ImzmlTag::setAttribute(const std::string& key, const std::string& value) { attributes_[key] = value; }

ImzmlTag& ImzmlTag::addChild(const ImzmlTag& tag) {
  children_.push_back(tag);
  return children_.back();
}

void ImzmlTag::removeLastChild() {
  if (!children_.empty()) {
    children_.pop_back();
  }
}

const std::string& ImzmlTag::attribute(const std::string& key, bool assertExist) const {
  const auto found = attributes_.find(key);
  if (found != attributes_.end()) {
    return found->second;
  }
  if (assertExist) {
    throw InvalidImzmlException("ImzmlTag: Requested attribute \"" + key + "\" not found in tag " + name_);
  }
  return empty_;
}

std::string ImzmlTag::toString() const {
  std::string text = "<" + name_ + " ";
  for (const auto& [key, value] : attributes_) {
    text += key + "=" + value + " ";
  }
  return text + ">";
}

}  // namespace tavri::ms::importer::imzml
