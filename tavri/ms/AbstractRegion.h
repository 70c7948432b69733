#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/SpatialStorageObject.h"

namespace tavri::ms {

class Registration;

/// Base of regions, attribute regions and attribute value regions: what a region answers from
/// its spots and meta information.
class AbstractRegion : public SpatialStorageObject {
public:
  AbstractRegion(const std::shared_ptr<IStorage>& storage, const std::string& id);

  virtual std::vector<std::shared_ptr<AbstractRegion>> getChildren() const = 0;

  std::uint64_t getSpotCount() const;
  /// Meta value "Color".
  std::string getColor() const;
  void setColor(const std::string& color);

  /// The area over the project's registration; see the other form.
  double getArea();
  /// The stored "Area" when present; otherwise the sum of x size × y size over the spots,
  /// which is then stored with six decimals.
  double getArea(const std::shared_ptr<Registration>& registration);
  /// The stored "Rasters"; otherwise the distinct spot sizes "50x50,20x20" in the order met,
  /// stored when not empty.
  std::string getRastersText();
  /// Names from the root region down, joined by "/".
  std::string getFullName() const;
  /// The region whose group holds this one; empty for the root region.
  std::shared_ptr<AbstractRegion> getParent() const;

  /// A short text naming the region's set of spots: the same for the same spots, never with "/".
  std::string getHash() const;

  PolygonSet getPolygons() const;
  void setPolygons(const PolygonSet& polygons);
};

using AbstractRegionPtr = std::shared_ptr<AbstractRegion>;

}  // namespace tavri::ms
