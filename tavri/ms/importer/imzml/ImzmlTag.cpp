#include "tavri/ms/importer/imzml/ImzmlTag.h"

#include <algorithm>

#include "tavri/ms/importer/imzml/InvalidImzmlException.h"

namespace tavri::ms::importer::imzml {

ImzmlTag::ImzmlTag(std::string name) : name_(std::move(name)) {}

ImzmlTag::~ImzmlTag() {
  // The grandchildren move up before each child goes, so that no child's destructor has
  // children to take down: the stack stays flat however deep the tree.
  while (!children_.empty()) {
    std::vector<ImzmlTag> grandchildren = std::move(children_.back().children_);
    children_.pop_back();
    for (auto& grandchild : grandchildren) children_.push_back(std::move(grandchild));
  }
}

void ImzmlTag::setAttribute(std::string_view key, std::string_view value) {
  for (std::size_t index = 0; index < attributeCount_; ++index) {
    if (attributes_[index].first == key) {
      attributes_[index].second.assign(value);
      return;
    }
  }
  if (attributeCount_ == attributes_.size()) attributes_.emplace_back();
  auto& slot = attributes_[attributeCount_++];
  slot.first.assign(key);
  slot.second.assign(value);
}

ImzmlTag& ImzmlTag::addChild(const ImzmlTag& tag) {
  children_.push_back(tag);
  return children_.back();
}

ImzmlTag& ImzmlTag::addChild(ImzmlTag&& tag) {
  children_.push_back(std::move(tag));
  return children_.back();
}

const std::string& ImzmlTag::attribute(std::string_view key, bool assertExist) const {
  for (std::size_t index = 0; index < attributeCount_; ++index) {
    if (attributes_[index].first == key) return attributes_[index].second;
  }
  if (assertExist) {
    throw InvalidImzmlException("ImzmlTag: Requested attribute \"" + std::string(key) + "\" not found in tag " + name_);
  }
  return empty_;
}

std::string ImzmlTag::toString() const {
  std::vector<const std::pair<std::string, std::string>*> sorted;
  for (std::size_t index = 0; index < attributeCount_; ++index) sorted.push_back(&attributes_[index]);
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string text = "<" + name_ + " ";
  for (const auto* attribute : sorted) {
    text += attribute->first + "=" + attribute->second + " ";
  }
  return text + ">";
}

void ImzmlTag::reset(std::string_view name) {
  name_.assign(name);
  attributeCount_ = 0;
  children_.clear();
}

void ImzmlTag::releaseChildren(std::vector<ImzmlTag>& pool) {
  std::size_t next = pool.size();
  for (auto& child : children_) pool.push_back(std::move(child));
  children_.clear();
  // Level by level, each released tag's children follow it: no call per level. The pool may
  // move while it grows, so its tags are reached by index.
  for (; next < pool.size(); ++next) {
    for (std::size_t index = 0; index < pool[next].children_.size(); ++index) {
      pool.push_back(std::move(pool[next].children_[index]));
    }
    pool[next].children_.clear();
  }
}


}  // namespace tavri::ms::importer::imzml
