/*
 * Turns the tag ids that regions list in an attribute into legacy property regions, with links in
 * both directions. The dictionary is read first and each of its tags gets two random ids in a
 * table, so regions with the same tag arrive at the same groups. The walk down the region tree
 * creates those groups when a tag is first met, and hands each sub-region the set of tags already
 * met above it. A file without the dictionary attribute stays unchanged.
 */
#include "tavri/ms/storage/hdf5/TagToPropertyRegionChange.h"

#include <cstdint>
#include <exception>
#include <string>

#include "tavri/ms/AttributeRegionValueType.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"
#include "tavri/utils/Base64.h"
#include "tavri/ms/storage/hdf5/MigrationLogger.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/Md5.h"
#include "tavri/utils/StringUtils.h"
#include "tavri/utils/Uuid.h"
#include "tavri/utils/tagging/Dictionary.h"

namespace tavri::ms::storage::hdf5 {

namespace {

constexpr char kTagToPropertyTrue[] = "true";

// Base64 of the MD5 digest of a path text, "/" turned into "_": a valid link name.
std::string tagToPropertyHashedPath(const std::string& path) {
  utils::Md5 md5;
  md5.update(path);
  md5.finalize();
  // Base64 has "/" among its digits, and HDF5 would take it for a separator between groups.
  return utils::replaceAll(utils::encodeBase64(md5.getBinaryDigest()), "/", "_");
}

}  // namespace

ChangeResult TagToPropertyRegionChange::apply(HDF5File& file) {
  convertTagsToPropertyRegions(file);
  return {};
}

void convertTagsToPropertyRegions(HDF5File& file) {
  const Hdf5Path root;
  if (!file.hasTag(root, kTagDictionary)) return;
  utils::tagging::Dictionary dictionary;
  try {
    dictionary.fromArchiveText(file.getTag(root, kTagDictionary));
  } catch (const std::exception& error) {
    // The archive's own text ("input stream error") does not say which object it came from.
    throw Hdf5Exception("Attribute " + std::string(kTagDictionary) + " of / cannot be read: " + error.what());
  }
  std::map<std::string, std::string> ids;
  for (const auto& tag : dictionary.getTags()) {
    // Tag 7 gets the entries "7" for its property region and "7/true" for its value region. Tags
    // that no region carries get ids too, but no groups.
    const std::string key = std::to_string(tag.getId());
    ids[key] = utils::generateUuid();
    ids[key + "/" + kTagToPropertyTrue] = utils::generateUuid();
  }
  // Created even when no region carries a tag; the property regions are placed below it.
  file.createGroup(root.append(kLegacyPropertyRegions));
  convertRegionTags(file, root.append(kRegions), dictionary, ids, {});
}

// The handled set is taken by value, so a region's tags reach its sub-regions but not its
// siblings. With "3,5" on a region and "5,8" on its sub-region, the sub-region is linked for 8
// only.
void convertRegionTags(HDF5File& file, const Hdf5Path& region, const utils::tagging::Dictionary& dictionary,
                       const std::map<std::string, std::string>& ids, std::set<std::string> handled) {
  const std::string regionText = region.toString();
  const std::string tags = file.getTag(region, kTags);
  for (const auto& tag : utils::splitString(tags, ',')) {
    // Skips the empty pieces that the split can yield, for example between two commas.
    if (tag.empty()) continue;
    // Tag ids, and nothing else: any other text would become the name of a value.
    if (tag.find_first_not_of("0123456789") != std::string::npos || tag.size() > 9) {
      throw Hdf5Exception("Region " + regionText + ": its tag list \"" + tags + "\" is not a list of numbers");
    }
    // Marked before the lookup, so an id that the dictionary lacks is warned about once here and
    // not again in the sub-regions below.
    if (!handled.insert(tag).second) continue;
    const auto property = ids.find(tag);
    const auto value = ids.find(tag + "/" + kTagToPropertyTrue);
    if (property == ids.end() || value == ids.end()) {
      getMigrationLogger().warning() << "Region " << regionText << " carries the tag id \"" << tag
                                      << "\", which the tag dictionary does not hold; the tag is skipped";
      continue;
    }
    const Hdf5Path propertyRegion = Hdf5Path().append(kLegacyPropertyRegions).append(property->second);
    // The first region with the tag creates the group; later ones find it by the same id from the
    // table.
    if (!file.hasElement(propertyRegion)) {
      file.createGroup(propertyRegion);
      // std::stoi cannot overflow here: the check above lets at most nine digits through, and
      // 999999999 fits a 32-bit int.
      file.setTag(propertyRegion, kName, dictionary.getFilter(std::stoi(tag)).getName());
      file.setTag(propertyRegion, kType, kLegacyPropertyRegion);
      file.writeValue(propertyRegion.append(kValueType), static_cast<std::int32_t>(AttributeRegionValueType::BOOL));
    }
    const Hdf5Path valueRegion = propertyRegion.append(value->second);
    if (!file.hasElement(valueRegion)) {
      file.createGroup(valueRegion);
      file.createGroup(valueRegion.append(kRegions));
      file.setTag(valueRegion, kName, kTagToPropertyTrue);
      file.setTag(valueRegion, kType, kLegacyPropertyValueRegion);
    }
    // The attribute name is the property region's path without its leading slash, as in
    // "PropertyRegions/p1", and the value is the full path "/PropertyRegions/p1/v1". The step from
    // schema 29 to 30 finds these attributes by that prefix.
    file.setTag(region, propertyRegion.toString().substr(1), valueRegion.toString());
    // The link back from value to region: the key is the hash of the region's path and the text is
    // the path itself, from which the next schema step takes the region id.
    file.setString(valueRegion.append(kRegions).append(tagToPropertyHashedPath(regionText)), regionText);
  }
  for (const auto& child : file.getChildGroups(region)) {
    const Hdf5Path sub = region.append(child);
    // A child group of another type is passed over together with everything below it.
    if (getTypeTag(file, sub) == kRegion) convertRegionTags(file, sub, dictionary, ids, handled);
  }
}

}  // namespace tavri::ms::storage::hdf5
