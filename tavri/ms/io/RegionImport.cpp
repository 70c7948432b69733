#include "tavri/ms/io/RegionImport.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tavri/Assert.h"
#include "tavri/TavriException.h"
#include "tavri/ms/AttributeNameTables.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/io/JsonMembers.h"
#include "tavri/ms/io/RegionExchangeText.h"
#include "tavri/utils/Base64.h"

namespace tavri::ms::io {

namespace {

using boost::property_tree::ptree;

const std::uint64_t kRegionImportVersion = 1;

// A value as quoted in a refusal: long ones are cut, so a forged file cannot fill the message.
std::string regionImportQuoted(const std::string& value) {
  const std::size_t kShown = 60;
  return "\"" + (value.size() > kShown ? value.substr(0, kShown) + "..." : value) + "\"";
}

[[noreturn]] void regionImportRefuse(const std::string& member, const std::string& value, const std::string& what) {
  throw TavriException("The region exchange file's member \"" + member + "\" holds " + regionImportQuoted(value) +
                       ", which is not " + what + ".");
}

std::string regionImportText(const ptree& tree, const std::string& name) {
  const ptree* member = findJsonMember(tree, name);
  return member == nullptr ? std::string() : member->data();
}

// The type text later becomes part of file names: nothing in it may make a path.
void regionImportCheckImageType(const std::string& type) {
  const bool control = std::any_of(type.begin(), type.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  if (control || type.find('/') != std::string::npos || type.find('\\') != std::string::npos ||
      type.find("..") != std::string::npos) {
    throw std::runtime_error("The image type of the file holds a path separator, \"..\" or a control character.");
  }
}

// The image's world-to-pixel transform becomes an optical image's: it must be finite and invertible.
TransformMatrix regionImportTransform(const std::string& text) {
  const char* kTransform = "a 4 x 4 transform of finite numbers, four per line";
  TransformMatrix transform;
  try {
    transform = boost::lexical_cast<TransformMatrix>(text);
  } catch (const boost::bad_lexical_cast&) {
    regionImportRefuse("world2Px", text, kTransform);
  }
  for (const double element : transform.data()) {
    if (!std::isfinite(element)) regionImportRefuse("world2Px", text, kTransform);
  }
  try {
    invertTransform(transform);
  } catch (const TavriException&) {
    regionImportRefuse("world2Px", text, "an invertible transform");
  }
  return transform;
}

void regionImportImage(const ptree& image, RegionImportData& importData) {
  if (const ptree* data = findJsonMember(image, "data")) {
    const std::string type = regionImportText(image, "type");
    regionImportCheckImageType(type);
    const std::string bytes = utils::decodeBase64(data->data());
    importData.setImage(std::vector<char>(bytes.begin(), bytes.end()), type);
  }
  if (const ptree* world2Px = findJsonMember(image, "world2Px")) {
    importData.setWorld2Px(regionImportTransform(world2Px->data()));
  }
}

const char* const kTwoNumbers = "a point of two decimal numbers separated by a comma";

// A whole part as a decimal number in the classic form (the process locale plays no part);
// outside the outlines' fixed-point range (coordinate × 1000 in 32 bits) a point is refused.
double regionImportCoordinate(const std::string& part, const std::string& point) {
  const char* begin = part.data();
  const char* end = part.data() + part.size();
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  double value = 0.0;
  const auto result = std::from_chars(begin, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    throw TavriException("Point " + point + " lies beyond the coordinate range of outlines.");
  }
  if (result.ec != std::errc() || result.ptr != end || begin == end) regionImportRefuse("polygons", point, kTwoNumbers);
  const double scaled = std::trunc(value * 1000.0);
  if (!(scaled >= std::numeric_limits<std::int32_t>::min() && scaled <= std::numeric_limits<std::int32_t>::max())) {
    throw TavriException("Point " + point + " lies beyond the coordinate range of outlines.");
  }
  return value;
}

PolygonSet::Point regionImportPoint(const std::string& text) {
  std::vector<std::string> splitted;
  boost::split(splitted, text, boost::is_any_of(","));
  if (splitted.size() != 2) regionImportRefuse("polygons", text, kTwoNumbers);
  return {regionImportCoordinate(splitted[0], text), regionImportCoordinate(splitted[1], text)};
}

std::vector<AttributeRegionValueImportPtr> regionImportValues(const ptree& attributes) {
  const AttributeNameTables names;
  std::vector<AttributeRegionValueImportPtr> values;
  for (const auto& member : attributes) {
    const ptree* rawData = findJsonMember(member.second, "raw_data");
    if (rawData == nullptr) continue;
    const auto type = names.getType(regionImportText(member.second, "type"));
    AttributeValuePtr value;
    try {
      value = createAttributeValueFromRawData(type, utils::decodeBase64(rawData->data()));
    } catch (const std::exception& error) {
      throw std::runtime_error("Attribute " + member.first + ": " + error.what());
    }
    values.push_back(std::make_shared<AttributeRegionValueImport>(ObjectName(member.first).toString(), value));
  }
  return values;
}

ImportedRegion regionImportRegion(const ptree& region) {
  MetaInformation metaInformation;
  if (const ptree* meta = findJsonMember(region, "metaInformation")) {
    for (const auto& member : *meta) metaInformation.setValue(member.first, member.second.data());
  }
  std::vector<AttributeRegionValueImportPtr> values;
  if (const ptree* attributes = findJsonMember(region, "attributes")) values = regionImportValues(*attributes);
  PolygonSet polygons;
  if (const ptree* members = findJsonMember(region, "polygons")) {
    for (const auto& member : *members) {
      PolygonSet::Polygon polygon;
      polygon.reserve(member.second.size());
      for (const auto& point : member.second) polygon.push_back(regionImportPoint(point.second.data()));
      polygons.addPolygon(polygon);
    }
  }
  std::vector<ImportedRegion> subRegions;
  if (const ptree* children = findJsonMember(region, "subRegions")) {
    for (const auto& child : *children) subRegions.push_back(regionImportRegion(child.second));
  }
  return ImportedRegion(std::move(polygons), std::move(metaInformation), std::move(values), std::move(subRegions));
}

AttributeRegionImportPtr regionImportDefinition(const std::string& name, const ptree& definition) {
  const ptree* type = findJsonMember(definition, "type");
  if (type == nullptr) return nullptr;
  const AttributeNameTables names;
  auto attribute = std::make_shared<AttributeRegionImport>(name, names.getType(type->data()));
  if (const ptree* color = findJsonMember(definition, "color")) attribute->setColor(color->data());
  if (const ptree* flags = findJsonMember(definition, "flags")) {
    for (const auto& flag : *flags) {
      if (flag.second.data() == "true") attribute->addFlag(names.getFlag(flag.first));
    }
  }
  return attribute;
}

// Blanks around the number are allowed, as files written by hand have them.
std::uint64_t regionImportVersion(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  std::uint64_t version = 0;
  if (first != std::string::npos) {
    const char* end = text.data() + last + 1;
    const auto result = std::from_chars(text.data() + first, end, version);
    if (result.ec == std::errc() && result.ptr == end) return version;
  }
  regionImportRefuse("version", text, "a whole number");
}

}  // namespace

void readRegionExchangeFile(const RegionImportDataPtr& importData, const std::string& filename) {
  TAVRI_ASSERT_NOT_NULL(importData);
  TAVRI_ASSERT(!filename.empty(), "Require a non-empty filename.");
  const ptree root = RegionExchangeText().parse(filename);

  const auto version = regionImportVersion(root.get_child("version").data());
  if (version > kRegionImportVersion) {
    throw std::runtime_error(
        "The provided file cannot be imported in this software version. Please upgrade your software to the newest "
        "version.");
  }
  const ptree* data = &root;
  if (version == 1) {
    data = findJsonMember(root, "data");
    if (data == nullptr) return;
  }

  if (const ptree* image = findJsonMember(*data, "image")) regionImportImage(*image, *importData);
  if (const ptree* regions = findJsonMember(*data, "regions")) {
    for (const auto& region : *regions) importData->addRegion(regionImportRegion(region.second));
  }
  if (const ptree* attributes = findJsonMember(*data, "attributes")) {
    for (const auto& member : *attributes) {
      if (member.first.empty()) continue;
      const ObjectName name(member.first);
      if (auto definition = regionImportDefinition(name.toString(), member.second)) {
        importData->addAttribute(std::move(definition));
      }
    }
  }
}

}  // namespace tavri::ms::io
