#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavri::ms {
class StorageObject;
}

namespace tavri::ms::regiongraph {

/// The non-empty id of a stored object, as a value.
class StorageObjectIdHolder {
public:
  /// Empty: only the initial property of a node being created.
  StorageObjectIdHolder() = default;
  /// An empty id is the library's assertion.
  explicit StorageObjectIdHolder(const std::string& id);
  explicit StorageObjectIdHolder(const StorageObject& object);

  const std::string& getId() const { return id_; }

  friend bool operator==(const StorageObjectIdHolder& a, const StorageObjectIdHolder& b) { return a.id_ == b.id_; }
  friend bool operator!=(const StorageObjectIdHolder& a, const StorageObjectIdHolder& b) { return a.id_ != b.id_; }

private:
  std::string id_;
};

/// What a node of the region graph stands for.
enum class RegionType : std::int32_t { Region = 0, AttributeRegion = 1, AttributeValueRegion = 2 };

/// What an edge means: region → value it carries, attribute → one of its values, region → a
/// direct sub-region.
enum class EdgeType : std::int32_t { HAS_VALUE = 0, IS_PARENT = 1, HAS_SUBREGION = 2 };

struct RegionNodeProperty {
  RegionType type = RegionType::Region;
  StorageObjectIdHolder id;
};

struct RegionEdgeProperty {
  EdgeType type = EdgeType::HAS_SUBREGION;
  /// On a HAS_VALUE edge the attribute that owns the value; empty on the other kinds.
  std::optional<StorageObjectIdHolder> attribute;
};

}  // namespace tavri::ms::regiongraph
