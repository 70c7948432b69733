#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavri::ms::importer::imzml {

/// One XML element as read: qualified name, attributes, children in document order. Character
/// data is not kept. A plain value: copying copies the subtree. A tree of any depth is taken
/// down without a call per level.
class ImzmlTag {
public:
  explicit ImzmlTag(std::string name = std::string());
  ~ImzmlTag();
  ImzmlTag(const ImzmlTag&) = default;
  ImzmlTag(ImzmlTag&&) noexcept = default;
  ImzmlTag& operator=(const ImzmlTag&) = default;
  ImzmlTag& operator=(ImzmlTag&&) noexcept = default;

  const std::string& name() const { return name_; }
  std::size_t childCount() const { return children_.size(); }
  const ImzmlTag& child(std::size_t index) const { return children_.at(index); }
  const std::vector<ImzmlTag>& children() const { return children_; }

  /// Inserts or replaces.
  void setAttribute(std::string_view key, std::string_view value);
  /// Appends a copy and returns the stored child.
  ImzmlTag& addChild(const ImzmlTag& tag);
  /// Appends the tag and returns the stored child.
  ImzmlTag& addChild(ImzmlTag&& tag);
  /// The value; for an absent key InvalidImzmlException when it must exist, else "".
  const std::string& attribute(std::string_view key, bool assertExist = false) const;
  /// "<name key=value key=value >", attributes in key order, values unquoted.
  std::string toString() const;

  /// Turns the tag into an empty element of that name, keeping the storage it holds, so that a
  /// parse of a million alike elements reuses the same few buffers.
  void reset(std::string_view name);
  /// Moves the children and all their descendants, each without children, into the pool, for
  /// reuse after reset().
  void releaseChildren(std::vector<ImzmlTag>& pool);

private:
  std::string name_;
  // Elements have a handful of attributes: a flat list in document order is searched faster
  // than a tree. Slots past attributeCount_ are kept for their buffers.
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::size_t attributeCount_ = 0;
  std::vector<ImzmlTag> children_;
  std::string empty_;
};

}  // namespace tavri::ms::importer::imzml
