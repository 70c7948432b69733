#pragma once

#include <string>
#include <vector>

namespace tavri::ms::importer {
class Region;
}

namespace tavri::ms::importproject {

/// The user's choice for one region of a source: the name to create it under and whether it
/// is left out. The source's own name of the region identifies it when the source is opened
/// again.
class RegionDescription {
public:
  /// Empty name, not ignored, no children.
  explicit RegionDescription(std::string id);
  /// From a region as a source delivers it, children included.
  explicit RegionDescription(const importer::Region& region);

  const std::string& getId() const { return id_; }
  void setId(const std::string& id) { id_ = id; }
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  bool getIgnore() const { return ignore_; }
  void setIgnore(bool ignore) { ignore_ = ignore; }
  std::vector<RegionDescription>& getChildren() { return children_; }
  const std::vector<RegionDescription>& getChildren() const { return children_; }

  bool operator==(const RegionDescription& other) const;

private:
  std::string id_;
  std::string name_;
  bool ignore_ = false;
  std::vector<RegionDescription> children_;
};

}  // namespace tavri::ms::importproject
