/*
 * Keeps one imported region in memory and supplies the empty default for attribute values that
 * derived classes may override.
 */
#include "tavri/ms/importer/Region.h"

#include <utility>

namespace tavri::ms::importer {

// The list of children is moved in, while the child regions themselves stay shared.
Region::Region(const std::string& name, const PolygonSet& polygons, std::vector<std::shared_ptr<Region>> children)
    : name_(name), initialName_(name), polygons_(polygons), children_(std::move(children)) {}

Region::~Region() = default;

std::vector<std::shared_ptr<io::AttributeRegionValueImport>> Region::getAttributeEntries() const { return {}; }

PolygonSet& Region::transformPolygons(const TransformMatrix& transform) { return polygons_.transformed(transform); }

}  // namespace tavri::ms::importer
