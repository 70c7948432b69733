#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/importer/SpotId.h"

namespace tavri::ms {
class TransformMatrix;
}

namespace tavri::ms::io {
class AttributeRegionValueImport;
}

namespace tavri::ms::importer {

/// A region as a source delivers it, not yet stored. The import project and the wizard rename
/// it and set its ignore flag through the shared pointers the source hands out.
class Region {
public:
  /// Name and initial name both take the given name; no colour, no spots, not ignored.
  Region(const std::string& name, const PolygonSet& polygons, std::vector<std::shared_ptr<Region>> children);
  virtual ~Region();

  /// The attribute values attached to this region; none unless a source knows them.
  virtual std::vector<std::shared_ptr<io::AttributeRegionValueImport>> getAttributeEntries() const;

  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  /// The name the source gave, the key by which an import project refers to the region.
  const std::string& getInitialName() const { return initialName_; }
  const PolygonSet& getPolygons() const { return polygons_; }
  void setPolygons(const PolygonSet& polygons) { polygons_ = polygons; }
  /// Maps the outline in place and returns it.
  PolygonSet& transformPolygons(const TransformMatrix& transform);
  const std::vector<std::shared_ptr<Region>>& getChildren() const { return children_; }
  const std::string& getColor() const { return color_; }
  void setColor(const std::string& color) { color_ = color; }
  const std::set<SpotId>& getSpots() const { return spots_; }
  void setSpots(const std::set<SpotId>& spots) { spots_ = spots; }
  /// 1: the region itself is not created, its children are created in its place.
  int getIgnore() const { return ignore_; }
  void setIgnore(int ignore) { ignore_ = ignore; }

private:
  std::string name_;
  std::string initialName_;
  PolygonSet polygons_;
  std::vector<std::shared_ptr<Region>> children_;
  std::string color_;
  std::set<SpotId> spots_;
  int ignore_ = 0;
};

}  // namespace tavri::ms::importer
