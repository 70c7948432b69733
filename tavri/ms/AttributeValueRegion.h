#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AbstractRegion.h"

namespace tavri::ms {

class AttributeRegion;
class Region;

/// One value of an attribute: its name is the value's text, its children are the regions
/// carrying the value.
class AttributeValueRegion : public AbstractRegion {
public:
  /// Finds its attribute as the object whose group holds this one; without one the library's
  /// assertion names parent_.
  AttributeValueRegion(const std::shared_ptr<IStorage>& storage, const std::string& id);

  const std::shared_ptr<AttributeRegion>& getAttributeRegion() const { return parent_; }
  /// The regions carrying this value, one entry per stored link.
  std::vector<std::shared_ptr<Region>> getRegions() const;

  std::vector<std::shared_ptr<AbstractRegion>> getChildren() const override;
  /// The sorted union of the spots of the regions carrying the value, computed on each call.
  SpotList getSpots() const override;

private:
  std::shared_ptr<AttributeRegion> parent_;
};

using AttributeValueRegionPtr = std::shared_ptr<AttributeValueRegion>;

}  // namespace tavri::ms
