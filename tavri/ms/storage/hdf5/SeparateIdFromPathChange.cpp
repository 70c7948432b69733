/*
 * Walks the group tree depth first from the root and turns stored object paths into bare ids, in
 * string datasets, attributes and member lists. The type tag of a group decides which conversions
 * it gets. A group that moves to a new random id is followed there, so the later steps and the
 * descent into its children use the path where it now lies.
 */
#include "tavri/ms/storage/hdf5/SeparateIdFromPathChange.h"

#include <string>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::storage::hdf5 {

namespace {

// A string dataset holding a path comes to hold the path's last component.
void separateIdsShortenString(HDF5File& file, const Hdf5Path& dataSet) {
  const std::string text = file.getString(dataSet);
  // Text without a slash counts as an id already and stays as it is; "/A/b" becomes "b".
  if (text.find('/') == std::string::npos) return;
  file.remove(dataSet);
  file.setString(dataSet, getLastPathComponent(text));
}

void separateIdsRenameAttributeLinks(HDF5File& file, const Hdf5Path& region) {
  for (const auto& name : file.getTags(region)) {
    if (!utils::startsWith(name, kLegacyPropertyRegions)) continue;
    // Only the first component is exchanged: "PropertyRegions/p1" with the value
    // "/PropertyRegions/p1/v1" becomes the attributes prefix followed by "/p1", with the value
    // "v1".
    const auto slash = name.find('/');
    const std::string rest = slash == std::string::npos ? name : name.substr(slash + 1);
    file.setTag(region, std::string(kAttributesPrefix) + "/" + rest, getLastPathComponent(file.getTag(region, name)));
    file.removeTag(region, name);
  }
}

void separateIdsRekeyMembers(HDF5File& file, const Hdf5Path& valueRegion) {
  const Hdf5Path members = valueRegion.append(kRegions);
  for (const auto& child : file.getChildElements(members)) {
    const Hdf5Path entry = members.append(child);
    const std::string text = file.getString(entry);
    if (text.find('/') == std::string::npos) continue;
    const Hdf5Id id(getLastPathComponent(text));
    // Without an id there is no key to store the member under, so the conversion stops before this
    // entry is touched.
    if (id.empty()) {
      throw Hdf5Exception("The member " + entry.toString() + " names the region path \"" + text +
                          "\", which has no region id");
    }
    // The key is the hashed id while the text keeps the readable id. The new entry is written
    // before the old one, still keyed by the older scheme, is removed.
    file.setString(members.append(id.hashed()), id.toString());
    file.remove(entry);
  }
}

// Gives the object a random id under the same parent and returns the new path; the caller must go
// on with it, because the old path no longer leads to the object.
Hdf5Path separateIdsMoveToNewId(HDF5File& file, const Hdf5Path& path) {
  const Hdf5Path moved = path.getParent().append(Hdf5Id::generate());
  file.move(path, moved);
  return moved;
}

}  // namespace

ChangeResult SeparateIdFromPathChange::apply(HDF5File& file) {
  // The empty path is the root group, so the whole file is covered. Failures leave as exceptions,
  // not through the result.
  separateIdsFromPaths(file, Hdf5Path());
  return {};
}

void separateIdsFromPaths(HDF5File& file, const Hdf5Path& original) {
  Hdf5Path path = original;
  const std::string type = getTypeTag(file, path);
  if ((type == kMeanSpectrum || type == kLdaModel || type == kSvmModel || type == kLegacyComponentAnalysis) &&
      file.hasElement(path.append(kNormalizationId))) {
    separateIdsShortenString(file, path.append(kNormalizationId));
  }
  if (type == kRegion) separateIdsRenameAttributeLinks(file, path);
  if (type == kLegacyPropertyValueRegion) separateIdsRekeyMembers(file, path);
  // Only this link to the shared mass axis goes; an object without one has nothing to drop.
  if ((type == kMeanSpectrum || type == kSpectraGroup) && file.hasElement(path.append(kSamplePositions))) {
    // Must happen before the children are listed at the end, or the descent would also enter the
    // mass axis through this link.
    file.remove(path.append(kSamplePositions));
  }
  // Type and link name must both match, so an object of this type that is linked under another
  // name keeps that name.
  if (type == kSamplePositions && utils::endsWith(path.toString(), kSamplePositions)) {
    path = separateIdsMoveToNewId(file, path);
  }
  if (type == kLegacyComponentAnalysis && utils::endsWith(path.toString(), kLegacyComponentAnalysisToProjectTo)) {
    path = separateIdsMoveToNewId(file, path);
  }
  if (type == kLegacySnapshot) {
    for (const auto& child : file.getChildDatasets(path)) {
      const Hdf5Path dataSet = path.append(child);
      // Datasets with a non-empty image type attribute are left alone; the others are taken as
      // string references.
      if (file.getTag(dataSet, kImageTypeTag).empty()) separateIdsShortenString(file, dataSet);
    }
  }
  if (!type.empty()) {
    for (const auto& name : file.getTags(path)) {
      // An attribute is a candidate when its name starts with the input data prefix or ends in
      // "ID". Its value changes only if it starts with "/", so "/Regions/r1" becomes "r1" and a
      // plain id stays.
      if (!utils::startsWith(name, kInputDataPrefix) && !utils::endsWith(name, "ID")) continue;
      const std::string value = file.getTag(path, name);
      if (utils::startsWith(value, "/")) file.setTag(path, name, getLastPathComponent(value));
    }
  }
  // Groups without a type keep their attributes, but their children are still visited.
  for (const auto& child : file.getChildGroups(path)) separateIdsFromPaths(file, path.append(child));
}

}  // namespace tavri::ms::storage::hdf5
