#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tavri/ms/AbstractRegion.h"  // for AbstractRegionPtr
#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageObject.h"  // for StorageObjectPtr

/// Says which regions may not become the new parent of regions being moved: anything but a
/// plain region, the moved regions with everything below them, and regions lacking one of
/// the moved spots. The region tree asks a parent before its children, which is how a moved
/// region's subtree comes to be known.
class RegionMoveFilter {
public:
  RegionMoveFilter(const std::vector<tavri::ms::AbstractRegionPtr>& moved, tavri::ms::SpotList spots);

  /// True for an object that may not be chosen.
  bool operator()(const tavri::ms::StorageObjectPtr& object);

private:
  std::set<std::string> excluded_;
  tavri::ms::SpotList spots_;
};
