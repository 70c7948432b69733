#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AbstractRegion.h"

namespace tavri::ms {

/// An ordinary region of the project's region tree; its children are its sub-regions.
class Region : public AbstractRegion {
public:
  Region(const std::shared_ptr<IStorage>& storage, const std::string& id);

  /// The direct sub-regions, as the storage lists them.
  std::vector<std::shared_ptr<Region>> getSubRegions() const;
  std::vector<std::shared_ptr<AbstractRegion>> getChildren() const override;

  /// A new sub-region whose outline is made from the spots, with its predefined attribute
  /// values ("Date"). A blank name is refused before anything is written.
  std::shared_ptr<Region> createSubRegion(const std::string& name, const SpotList& spots);
  /// The same with the outline as given.
  std::shared_ptr<Region> createSubRegionWithPolygons(const std::string& name, const SpotList& spots,
                                                      const PolygonSet& polygons);
  /// The region, with everything below it, becomes a sub-region of this one.
  void moveRegionHere(const std::shared_ptr<Region>& region);
};

using RegionPtr = std::shared_ptr<Region>;

}  // namespace tavri::ms
