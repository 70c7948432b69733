#pragma once

#include <map>
#include <set>
#include <string>

#include "tavri/ms/storage/hdf5/Change.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"

namespace tavri::utils::tagging {
class Dictionary;
}

namespace tavri::ms::storage::hdf5 {

/// Schema 28 to 29: every tag of the project's tag dictionary that some region carries in its
/// "Tags" attribute becomes a yes/no property region in "/PropertyRegions", named after the tag,
/// with the one value region "true" whose members are the tagged regions. A sub-region does not
/// repeat a tag of a region above it. Tag ids that the dictionary does not hold are skipped with
/// a warning in the log.
class TagToPropertyRegionChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

/// Reads the dictionary of the root attribute "TagDictionary" (nothing happens without it),
/// creates "/PropertyRegions" and converts the region tree from "/Regions".
void convertTagsToPropertyRegions(HDF5File& file);

/// Converts the tags of one region and, with a copy of the handled tag ids, its sub-regions.
/// The id table maps a tag id to its property region's id and the id followed by "/true" to the
/// id of its value region.
void convertRegionTags(HDF5File& file, const Hdf5Path& region, const utils::tagging::Dictionary& dictionary,
                       const std::map<std::string, std::string>& ids, std::set<std::string> handled);

}  // namespace tavri::ms::storage::hdf5
