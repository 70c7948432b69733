#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeRegionValueType.h"

namespace tavri::ms {

class AttributeValueRegion;

/// A named, typed attribute of regions; its children are its values, each an
/// AttributeValueRegion whose children are the regions carrying that value.
class AttributeRegion : public AbstractRegion {
public:
  AttributeRegion(const std::shared_ptr<IStorage>& storage, const std::string& id);
  AttributeRegion(const AttributeRegion& other);

  /// "Attributes/" + id: the meta key under which a region records its value of this attribute.
  const std::string& getMetaKey() const { return metaKey_; }

  /// The value regions in the storage's order.
  std::vector<std::shared_ptr<AttributeValueRegion>> getValues() const;
  /// The value type, read from the storage once.
  AttributeRegionValueType getValueType() const;

  std::vector<std::shared_ptr<AbstractRegion>> getChildren() const override;
  /// The sorted union of the spots of every value's regions, computed afresh on each call.
  SpotList getSpots() const override;

private:
  std::string metaKey_;
  mutable std::mutex valueTypeMutex_;  // guards the cache only
  mutable std::optional<AttributeRegionValueType> valueType_;
};

using AttributeRegionPtr = std::shared_ptr<AttributeRegion>;

}  // namespace tavri::ms
