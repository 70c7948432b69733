/*
 * Builds the property tree of one region in three separate parts: meta information, attribute
 * values and polygons. toPropertyTree calls one helper for each part and hangs the results under a
 * common root, keeping no state between calls, so a later call reflects the region as it then is.
 * Numbers pass through one formatting helper, which keeps the text independent of the locale.
 */
#include "tavri/ms/io/RegionIO.h"

#include <charconv>
#include <string>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeNameTables.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/io/JsonMembers.h"
#include "tavri/utils/Base64.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::io {

namespace {

// printf's "%.17g" and "%lf" without the process locale: the file always has a decimal point.
std::string regionIOFormat(double value, std::chars_format format, int precision) {
  // The longest case is a sign, 309 digits, the point and six decimals, 317 characters in all; a
  // higher precision needs this sum done again.
  char buffer[400];  // the longest fixed form of a double with six decimals fits
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, format, precision);
  return std::string(buffer, result.ptr);
}

boost::property_tree::ptree regionIOMetaInformation(AbstractRegion& region) {
  boost::property_tree::ptree tree;
  setJsonMember(tree, "name", region.getName().toString());
  setJsonMember(tree, "fullname", region.getFullName());
  // Seventeen significant digits are enough to read the same double back.
  setJsonMember(tree, "area", regionIOFormat(region.getArea(), std::chars_format::general, 17));
  setJsonMember(tree, "id", region.getId());
  // The attribute references travel in "attributes".
  for (const auto& key : region.getMetaKeys()) {
    if (utils::startsWith(key, "Attributes")) continue;
    setJsonMember(tree, key, region.getMetaValue(key));
  }
  return tree;
}

boost::property_tree::ptree regionIOAttributes(const AbstractRegion& region) {
  boost::property_tree::ptree tree;
  const auto* ordinary = dynamic_cast<const Region*>(&region);
  // Only a Region has attribute values to write; another kind of AbstractRegion gives an empty
  // tree, not an error.
  if (ordinary == nullptr) return tree;
  const AttributeNameTables names;
  for (const auto& attribute : AttributeRegion::getAttributesOfRegion(*ordinary, false)) {
    boost::property_tree::ptree entry;
    setJsonMember(entry, "type", names.getTypeName(attribute->getValueType()));
    // An attribute without a value keeps just its "type", and the importer skips such an entry.
    if (const auto value = attribute->getValueOfRegion(*ordinary, false)) {
      setJsonMember(entry, "raw_data", utils::encodeBase64(value->getValue()->toRawData()));
    }
    appendJsonMember(tree, attribute->getName().toString(), entry);
  }
  return tree;
}

boost::property_tree::ptree regionIOPolygons(const AbstractRegion& region) {
  boost::property_tree::ptree tree;
  const PolygonSet polygons = region.getPolygons();
  for (std::size_t index = 0; index < polygons.size(); ++index) {
    boost::property_tree::ptree points;
    for (const auto& point : polygons.getPolygon(index)) {
      // Children with empty keys are property_tree's form of a JSON array. The point (1.5, -2)
      // becomes "1.500000,-2.000000".
      points.push_back({std::string(), boost::property_tree::ptree(regionIOFormat(point.x, std::chars_format::fixed, 6) +
                                                                   "," +
                                                                   regionIOFormat(point.y, std::chars_format::fixed, 6))});
    }
    // The importer goes by the order of the polygons and does not read these names.
    appendJsonMember(tree, "polygon_" + std::to_string(index), points);
  }
  return tree;
}

}  // namespace

RegionIO::RegionIO(std::shared_ptr<AbstractRegion> region) : region_(region) { TAVRI_ASSERT_NOT_NULL(region); }

boost::property_tree::ptree RegionIO::toPropertyTree() const {
  boost::property_tree::ptree tree;
  boost::property_tree::ptree metaInformation = regionIOMetaInformation(*region_);
  appendJsonMember(tree, "metaInformation", metaInformation);
  boost::property_tree::ptree attributes = regionIOAttributes(*region_);
  appendJsonMember(tree, "attributes", attributes);
  boost::property_tree::ptree polygons = regionIOPolygons(*region_);
  appendJsonMember(tree, "polygons", polygons);
  return tree;
}

}  // namespace tavri::ms::io
