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
};

using RegionPtr = std::shared_ptr<Region>;

}  // namespace tavri::ms
