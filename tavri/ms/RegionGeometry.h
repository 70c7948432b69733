#pragma once

#include <clipper.hpp>  // for the integer paths

#include <memory>
#include <vector>

#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/PolygonTreeNode.h"
#include "tavri/ms/SpotList.h"

namespace tavri {
class Callback;
}

namespace tavri::ms {

class AbstractRegion;
class Registration;

/// True when the two outlines overlap in an area.
bool polygonSetsIntersect(const PolygonSet& a, const PolygonSet& b);
/// True when no part of the inner outline lies outside the outer one.
bool isPolygonSetInside(const PolygonSet& outer, const PolygonSet& inner);
/// The union of the paths taken as one subject, with points closer than one unit dropped.
ClipperLib::Paths uniteAll(const ClipperLib::Paths& paths);
/// The normalised union of the regions' outlines; empty entries are skipped.
PolygonSet unitePolygonsOfRegions(const std::vector<std::shared_ptr<AbstractRegion>>& regions);
/// The outline of a spot list: one square per spot on its measurement raster, each enlarged by
/// 0.001 pixel on every side so that neighbours merge, mapped to world coordinates by the
/// raster's pixel-to-world transform and united. Spots that lie in no raster are left out.
PolygonSet polygonsFromSpots(const std::shared_ptr<Registration>& registration, const SpotList& spots);
/// Nests the paths of the set (holes below outer borders); an empty tree when cancelled.
PolygonTree buildPolygonTree(const PolygonSet& polygons, Callback& callback);

}  // namespace tavri::ms
