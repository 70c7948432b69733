/*
 * Turns an exchange file into import records in two passes over one parsed tree.
 * readRegionExchangeFile parses the text, settles the version and with it the node that holds the
 * data, then adds up what the records would take and refuses too large a file before building any.
 * The second pass fills the caller's RegionImportData with the image, the regions and the
 * attribute definitions, in that order. The size pass follows the same members as the building
 * pass, so a new kind of record has to be added to both.
 */
#include "tavri/ms/io/RegionImport.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/string_path.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "tavri/Assert.h"
#include "tavri/TavriException.h"
#include "tavri/ms/AttributeNameTables.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/io/CompactJsonTree.h"
#include "tavri/ms/io/RegionExchangeText.h"
#include "tavri/utils/Base64.h"

namespace tavri::ms::io {

namespace {

using Node = CompactJsonTree::Node;
constexpr Node kNone = CompactJsonTree::kNone;

// Raising this alone is not enough: the layout test in readRegionExchangeFile compares with
// exactly 1, so a version 2 file would be read from the root like version 0.
const std::uint64_t kRegionImportVersion = 1;

// A value as quoted in a refusal: long ones are cut, so a forged file cannot fill the message.
std::string regionImportQuoted(const std::string& value) {
  const std::size_t kShown = 60;
  return "\"" + (value.size() > kShown ? value.substr(0, kShown) + "..." : value) + "\"";
}

// Being noreturn, it can stand as the last statement of a function with a result, as in
// regionImportVersion. The text in `what` has to complete the phrase "which is not ...".
[[noreturn]] void regionImportRefuse(const std::string& member, const std::string& value, const std::string& what) {
  throw TavriException("The region exchange file's member \"" + member + "\" holds " + regionImportQuoted(value) +
                       ", which is not " + what + ".");
}

// An absent member and an empty one give the same empty string; code that must tell them apart
// calls find itself.
std::string regionImportText(const CompactJsonTree& tree, Node node, std::string_view name) {
  const Node member = tree.find(node, name);
  return member == kNone ? std::string() : std::string(tree.text(member));
}

// The type text later becomes part of file names: nothing in it may make a path.
void regionImportCheckImageType(const std::string& type) {
  // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20, so
  // without the cast a UTF-8 letter would pass for a control character.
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
  // Checked before the inversion, so that an infinite or NaN element is reported as such and not
  // as a transform that cannot be inverted.
  for (const double element : transform.data()) {
    if (!std::isfinite(element)) regionImportRefuse("world2Px", text, kTransform);
  }
  try {
    // The inverse is thrown away; only whether computing it fails matters here.
    invertTransform(transform);
  } catch (const TavriException&) {
    regionImportRefuse("world2Px", text, "an invertible transform");
  }
  return transform;
}

// The two members are independent: a transform is taken without image data, while a "type" without
// "data" is neither checked nor stored.
void regionImportImage(const CompactJsonTree& tree, Node image, RegionImportData& importData) {
  if (const Node data = tree.find(image, "data"); data != kNone) {
    const std::string type = regionImportText(tree, image, "type");
    // Comes before the decoding and setImage, so a refused type leaves the image of the import
    // data unset.
    regionImportCheckImageType(type);
    const std::string bytes = utils::decodeBase64(std::string(tree.text(data)));
    importData.setImage(std::vector<char>(bytes.begin(), bytes.end()), type);
  }
  if (const Node world2Px = tree.find(image, "world2Px"); world2Px != kNone) {
    importData.setWorld2Px(regionImportTransform(std::string(tree.text(world2Px))));
  }
}

const char* const kTwoNumbers = "a point of two decimal numbers separated by a comma";

// A whole part as a decimal number in the classic form (the process locale plays no part);
// outside the outlines' fixed-point range (coordinate × 1000 in 32 bits) a point is refused.
double regionImportCoordinate(const std::string& part, const std::string& point) {
  const char* begin = part.data();
  const char* end = part.data() + part.size();
  // std::from_chars knows no leading plus, so one is stepped over: "+1.5" reads as 1.5. In "+-1"
  // and in a lone "+" the sign stays, and the parse then fails.
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  double value = 0.0;
  const auto result = std::from_chars(begin, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    throw TavriException("Point " + point + " lies beyond the coordinate range of outlines.");
  }
  // The parse must use up the whole part: "1.5x" stops at the x and " 1" fails at the blank, so
  // both are refused.
  if (result.ec != std::errc() || result.ptr != end || begin == end) regionImportRefuse("polygons", point, kTwoNumbers);
  const double scaled = std::trunc(value * 1000.0);
  // Written as a negated conjunction because from_chars also accepts "nan", for which both
  // comparisons are false. 2147483 scales to 2147483000 and passes; 2147484 scales to 2147484000,
  // above 2147483647, and is refused.
  if (!(scaled >= std::numeric_limits<std::int32_t>::min() && scaled <= std::numeric_limits<std::int32_t>::max())) {
    throw TavriException("Point " + point + " lies beyond the coordinate range of outlines.");
  }
  return value;
}

PolygonSet::Point regionImportPoint(const std::string& text) {
  std::vector<std::string> splitted;
  boost::split(splitted, text, boost::is_any_of(","));
  // "1,2,3" splits into three parts and is refused here; "1," splits into two, and its empty
  // second part is refused by regionImportCoordinate.
  if (splitted.size() != 2) regionImportRefuse("polygons", text, kTwoNumbers);
  return {regionImportCoordinate(splitted[0], text), regionImportCoordinate(splitted[1], text)};
}

// A blank name cannot name an attribute of the project. The position counts every member from 1,
// as the user counts them in the file.
[[noreturn]] void regionImportRefuseBlankName(std::size_t position, const std::string& owner) {
  throw TavriException("Attribute " + std::to_string(position) + " of " + owner + " has an empty name.");
}

// The region as a refusal names it: by its name, when it has one.
std::string regionImportRegionLabel(const MetaInformation& metaInformation) {
  const std::string name = metaInformation.getValue("name");
  return ObjectName::isValid(name) ? "region " + regionImportQuoted(name) : std::string("a region without a name");
}

std::vector<AttributeRegionValueImportPtr> regionImportValues(const CompactJsonTree& tree, Node attributes,
                                                              const MetaInformation& metaInformation) {
  const AttributeNameTables names;
  std::vector<AttributeRegionValueImportPtr> values;
  std::size_t position = 0;
  for (Node member = tree.first(attributes); member != kNone; member = tree.next(member)) {
    // Counted before entries without "raw_data" are skipped: if the first member has none and the
    // second has a blank name, the message says attribute 2.
    ++position;
    const Node rawData = tree.find(member, "raw_data");
    if (rawData == kNone) continue;
    const std::string name(tree.name(member));
    if (!ObjectName::isValid(name)) regionImportRefuseBlankName(position, regionImportRegionLabel(metaInformation));
    const auto type = names.getType(regionImportText(tree, member, "type"));
    AttributeValuePtr value;
    // Whatever fails in decoding or building the value is rethrown as a runtime_error that names
    // the attribute; the original exception type is lost. The type lookup above lies outside this
    // and keeps its own error.
    try {
      value = createAttributeValueFromRawData(type, utils::decodeBase64(std::string(tree.text(rawData))));
    } catch (const std::exception& error) {
      throw std::runtime_error("Attribute " + name + ": " + error.what());
    }
    values.push_back(std::make_shared<AttributeRegionValueImport>(ObjectName(name).toString(), value));
  }
  return values;
}

// Sub-regions are built by recursion and moved into their parent, so a failure at any depth leaves
// the whole top-level region out of the import data.
ImportedRegion regionImportRegion(const CompactJsonTree& tree, Node region) {
  MetaInformation metaInformation;
  // Has to be read before the attributes, whose refusals name the region by its meta information.
  if (const Node meta = tree.find(region, "metaInformation"); meta != kNone) {
    for (Node member = tree.first(meta); member != kNone; member = tree.next(member)) {
      metaInformation.setValue(std::string(tree.name(member)), std::string(tree.text(member)));
    }
  }
  std::vector<AttributeRegionValueImportPtr> values;
  if (const Node attributes = tree.find(region, "attributes"); attributes != kNone) {
    values = regionImportValues(tree, attributes, metaInformation);
  }
  PolygonSet polygons;
  if (const Node members = tree.find(region, "polygons"); members != kNone) {
    for (Node member = tree.first(members); member != kNone; member = tree.next(member)) {
      PolygonSet::Polygon polygon;
      polygon.reserve(tree.size(member));
      for (Node point = tree.first(member); point != kNone; point = tree.next(point)) {
        polygon.push_back(regionImportPoint(std::string(tree.text(point))));
      }
      polygons.addPolygon(polygon);
    }
  }
  std::vector<ImportedRegion> subRegions;
  if (const Node children = tree.find(region, "subRegions"); children != kNone) {
    for (Node child = tree.first(children); child != kNone; child = tree.next(child)) {
      subRegions.push_back(regionImportRegion(tree, child));
    }
  }
  return ImportedRegion(std::move(polygons), std::move(metaInformation), std::move(values), std::move(subRegions));
}

// A definition without "type" gives null, which the caller passes over.
AttributeRegionImportPtr regionImportDefinition(const std::string& name, const CompactJsonTree& tree, Node definition) {
  const Node type = tree.find(definition, "type");
  if (type == kNone) return nullptr;
  const AttributeNameTables names;
  auto attribute = std::make_shared<AttributeRegionImport>(name, names.getType(std::string(tree.text(type))));
  if (const Node color = tree.find(definition, "color"); color != kNone) {
    attribute->setColor(std::string(tree.text(color)));
  }
  if (const Node flags = tree.find(definition, "flags"); flags != kNone) {
    for (Node flag = tree.first(flags); flag != kNone; flag = tree.next(flag)) {
      // Only the exact text "true" sets a flag. With "false", "True" or "1" the name is not even
      // looked up, so an unknown flag name does no harm there.
      if (tree.text(flag) == "true") attribute->addFlag(names.getFlag(std::string(tree.name(flag))));
    }
  }
  return attribute;
}

// What the records read from a region take at the least, found before any is made: the region's
// own, each meta information entry's key and value (and the key again in the list of keys), each
// attribute value's, and each polygon twice, in double and in fixed-point coordinates.
std::uint64_t regionImportRegionBytes(const CompactJsonTree& tree, Node region) {
  std::uint64_t bytes = sizeof(ImportedRegion);
  if (const Node meta = tree.find(region, "metaInformation"); meta != kNone) {
    for (Node member = tree.first(meta); member != kNone; member = tree.next(member)) {
      // For "name" with the value "Liver" this adds three string objects and 2 * 4 + 5 = 13
      // characters.
      bytes += 3 * sizeof(std::string) + 2 * tree.name(member).size() + tree.text(member).size();
    }
  }
  if (const Node attributes = tree.find(region, "attributes"); attributes != kNone) {
    for (Node member = tree.first(attributes); member != kNone; member = tree.next(member)) {
      const Node rawData = tree.find(member, "raw_data");
      // The same condition as in regionImportValues: an entry without "raw_data" makes no record
      // and so costs nothing.
      if (rawData != kNone) {
        bytes += sizeof(AttributeRegionValueImport) + tree.name(member).size() + tree.text(rawData).size();
      }
    }
  }
  if (const Node members = tree.find(region, "polygons"); members != kNone) {
    for (Node member = tree.first(members); member != kNone; member = tree.next(member)) {
      bytes += sizeof(PolygonSet::Polygon) + sizeof(ClipperLib::Path) +
               tree.size(member) * (sizeof(PolygonSet::Point) + sizeof(ClipperLib::IntPoint));
    }
  }
  if (const Node children = tree.find(region, "subRegions"); children != kNone) {
    for (Node child = tree.first(children); child != kNone; child = tree.next(child)) {
      bytes += regionImportRegionBytes(tree, child);
    }
  }
  return bytes;
}

// ... and those of the whole data object: the image's bytes (three for four characters), the
// regions and the attribute definitions.
std::uint64_t regionImportDataBytes(const CompactJsonTree& tree, Node data) {
  std::uint64_t bytes = 0;
  if (const Node image = tree.find(data, "image"); image != kNone) {
    if (const Node bytesOfImage = tree.find(image, "data"); bytesOfImage != kNone) {
      // Dividing first drops an incomplete group: 10 characters count as 10 / 4 * 3 = 6 bytes.
      bytes += tree.text(bytesOfImage).size() / 4 * 3;
    }
  }
  if (const Node regions = tree.find(data, "regions"); regions != kNone) {
    for (Node region = tree.first(regions); region != kNone; region = tree.next(region)) {
      bytes += regionImportRegionBytes(tree, region);
    }
  }
  if (const Node attributes = tree.find(data, "attributes"); attributes != kNone) {
    for (Node member = tree.first(attributes); member != kNone; member = tree.next(member)) {
      // Nameless and typeless members are left out because the reader makes no definition of them
      // either.
      if (!tree.name(member).empty() && tree.find(member, "type") != kNone) {
        bytes += sizeof(AttributeRegionImport) + tree.name(member).size();
      }
    }
  }
  return bytes;
}

// Blanks around the number are allowed, as files written by hand have them.
std::uint64_t regionImportVersion(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  std::uint64_t version = 0;
  // A text that is empty or all blanks has no first character and falls through to the refusal;
  // `last` is valid whenever `first` is.
  if (first != std::string::npos) {
    const char* end = text.data() + last + 1;
    const auto result = std::from_chars(text.data() + first, end, version);
    // Both tests are needed: "1.0" parses a 1 but stops at the point, and a number beyond 64 bits
    // sets the error code. "-1" fails as well, since the target is unsigned.
    if (result.ec == std::errc() && result.ptr == end) return version;
  }
  regionImportRefuse("version", text, "a whole number");
}

}  // namespace

void readRegionExchangeFile(const RegionImportDataPtr& importData, const std::string& filename) {
  TAVRI_ASSERT_NOT_NULL(importData);
  TAVRI_ASSERT(!filename.empty(), "Require a non-empty filename.");
  const RegionExchangeText reader;
  const CompactJsonTree tree = reader.parse(filename);
  const Node root = tree.root();

  const Node versionMember = tree.find(root, "version");
  if (versionMember == kNone) {
    // A missing version is raised as property_tree's exception, a malformed one as a
    // TavriException, so a caller that tells failures apart must expect both.
    throw boost::property_tree::ptree_bad_path("No such node", boost::property_tree::path("version"));
  }
  const auto version = regionImportVersion(std::string(tree.text(versionMember)));
  if (version > kRegionImportVersion) {
    throw std::runtime_error(
        "The provided file cannot be imported in this software version. Please upgrade your software to the newest "
        "version.");
  }
  // Version 0 keeps its members directly in the root, version 1 inside "data"; from here on both
  // are read alike.
  Node data = root;
  if (version == 1) {
    data = tree.find(root, "data");
    if (data == kNone) return;
  }
  // The records are bounded like the tree, apart from it.
  if (regionImportDataBytes(tree, data) > reader.allowedMemory(tree.textSize())) {
    // Thrown before the first change to importData. A total equal to the allowance still passes.
    throw reader.memoryRefusal(filename, tree.textSize());
  }

  if (const Node image = tree.find(data, "image"); image != kNone) regionImportImage(tree, image, *importData);
  if (const Node regions = tree.find(data, "regions"); regions != kNone) {
    for (Node region = tree.first(regions); region != kNone; region = tree.next(region)) {
      importData->addRegion(regionImportRegion(tree, region));
    }
  }
  if (const Node attributes = tree.find(data, "attributes"); attributes != kNone) {
    std::size_t position = 0;
    for (Node member = tree.first(attributes); member != kNone; member = tree.next(member)) {
      ++position;
      // An empty name is skipped without an error, though it is counted; a name that is not empty
      // but invalid is refused. Attribute values in a region differ: there an empty name goes
      // through the validity test too.
      if (tree.name(member).empty()) continue;
      const std::string written(tree.name(member));
      if (!ObjectName::isValid(written)) regionImportRefuseBlankName(position, "the file's attribute definitions");
      const ObjectName name{written};
      // Names of definitions and of region values go through the same ObjectName conversion, so
      // equal spellings in the file stay equal here.
      if (auto definition = regionImportDefinition(name.toString(), tree, member)) {
        importData->addAttribute(std::move(definition));
      }
    }
  }
}

}  // namespace tavri::ms::io
