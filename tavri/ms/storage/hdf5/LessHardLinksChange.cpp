/*
 * Brings a project file from schema 31 to 32 in two stages. The root collections are created or
 * renamed first, then one recursive walk from the root rewrites each group according to its type
 * tag. The collections have to come first, because the walk links the mean spectra it finds in
 * regions into the shared one.
 */
#include "tavri/ms/storage/hdf5/LessHardLinksChange.h"

#include <array>
#include <string>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"
#include "tavri/ms/storage/hdf5/StoredValues.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::storage::hdf5 {

namespace {

// The match is exact, unlike the suffix test for regions in reduceHardLinks, so a type missing
// from this list gets no sample positions id.
bool lessHardLinksUsesSamplePositions(const std::string& type) {
  static const std::array<const char*, 9> kTypes = {kPeakList, kThresholdMzRange, kCorrelationMzRange,
                                                    kHypothesisTestMzRange, kPca, kPlsa, kNmf, kLda, kSvm};
  for (const char* known : kTypes) {
    if (type == known) return true;
  }
  return false;
}

// The name of a mean spectrum's entry in its region's index; an id that is no link name stops the
// step with the mean spectrum named, as the id alone does not say where it was found.
Hdf5Id lessHardLinksIndexEntry(const Hdf5Path& meanSpectrum, const std::string& normalization) {
  if (normalization.empty()) return Hdf5Id(kNoNormalization);
  try {
    return Hdf5Id(normalization);
  } catch (const Hdf5Exception& error) {
    throw Hdf5Exception("Mean spectrum " + meanSpectrum.toString() + ": " + error.what());
  }
}

// For a mean spectrum "a" with normalisation id "n" in region "r", "/MeanSpectra/a" gets the
// RegionId "r" and the entry "n" in the index of "r" holds "a".
void lessHardLinksMoveMeanSpectra(HDF5File& file, const Hdf5Path& region) {
  const Hdf5Path meanSpectra = Hdf5Path().append(kMeanSpectra);
  for (const auto& child : file.getChildGroups(region)) {
    if (getTypeTag(file, region.append(child)) != kMeanSpectrum) continue;
    const Hdf5Path moved = meanSpectra.append(child);
    // The new link has to exist before the old one goes, as HDF5 frees an object with its last
    // link.
    file.link(region.append(child), moved);
    file.remove(region.append(child));
    const std::string normalization = readStringIfPresent(file, moved.append(kNormalizationId));
    replaceString(file, moved.append(kRegionId), region.getLastId().toString());
    const Hdf5Path index = region.append(kMeanSpectra);
    if (!file.hasElement(index)) file.createGroup(index);
    replaceString(file, index.append(lessHardLinksIndexEntry(moved, normalization)), child.toString());
  }
}

}  // namespace

ChangeResult LessHardLinksChange::apply(HDF5File& file) {
  const Hdf5Path root;
  file.createGroup(root.append(kMeanSpectra));
  if (!file.hasElement(root.append(kAttributeRegions))) file.createGroup(root.append(kAttributeRegions));
  file.createGroup(root.append(kStorageSnapshots));
  // This renames only the collection; the snapshots in it get their new type during the walk.
  file.move(root.append(kLegacySnapshots), root.append(kBookmarks));
  reduceHardLinks(file, root);
  return {};
}

void reduceHardLinks(HDF5File& file, const Hdf5Path& path) {
  const std::string type = getTypeTag(file, path);
  if (lessHardLinksUsesSamplePositions(type)) {
    // A later such child overwrites an earlier one.
    for (const auto& child : file.getChildGroups(path)) {
      if (getTypeTag(file, path.append(child)) == kSamplePositions) {
        replaceString(file, path.append(kSamplePositionsId), child.toString());
      }
    }
  } else if (utils::endsWith(type, kRegion)) {
    lessHardLinksMoveMeanSpectra(file, path);
  } else if (type == kLegacySnapshot) {
    file.setTag(path, kType, kBookmark);
  }
  // The children are listed afresh here, so mean spectra just moved out of a region are no longer
  // among them.
  for (const auto& child : file.getChildGroups(path)) reduceHardLinks(file, path.append(child));
}

}  // namespace tavri::ms::storage::hdf5
