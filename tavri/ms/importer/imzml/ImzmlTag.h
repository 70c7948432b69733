#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tavri::ms::importer::imzml {

/// One XML element as read: qualified name, attributes in key order, children in document
/// order. Character data is not kept. A plain value: copying copies the subtree.
class ImzmlTag {
public:
  explicit ImzmlTag(std::string name = std::string());

  const std::string& name() const { return name_; }
  std::size_t childCount() const { return children_.size(); }
  const ImzmlTag& child(std::size_t index) const { return children_.at(index); }
  const std::vector<ImzmlTag>& children() const { return children_; }
  const std::map<std::string, std::string>& attributes() const { return attributes_; }

  /// Inserts or replaces.
  void setAttribute(const std::string& key, const std::string& value);
  /// Appends a copy and returns the stored child.
  ImzmlTag& addChild(const ImzmlTag& tag);
  /// Drops the last child (a subtree already turned into a record while parsing).
  void removeLastChild();
  /// The value; for an absent key InvalidImzmlException when it must exist, else "".
  const std::string& attribute(const std::string& key, bool assertExist = false) const;
  /// "<name key=value key=value >", values unquoted.
  std::string toString() const;

private:
  std::string name_;
  std::map<std::string, std::string> attributes_;
  std::vector<ImzmlTag> children_;
  std::string empty_;
};

}  // namespace tavri::ms::importer::imzml
