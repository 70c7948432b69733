#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/importer/imzml/ImzmlConfig.h"
#include "tavri/ms/importproject/ParameterMap.h"
#include "tavri/ms/importproject/RegionDescription.h"
#include "tavri/ms/importproject/SourceDescription.h"

namespace tavri::ms::importer {
class Region;
class Source;
}  // namespace tavri::ms::importer

namespace tavri::ms::importproject {

/// Opens the described data set, a relative file against the base path, applies the region
/// choices and names the source after the description. Empty for a kind that cannot be opened
/// (MATLAB, UNKNOWN) and for a sequence that its one back end cannot open.
/// The readers' exceptions pass; an imzML data set whose reader reports an error (its
/// binary file fails the digest check, say) throws TavriException with that report before
/// anything is imported from it. The imzML reader's warnings reach the callback and the log.
std::unique_ptr<importer::Source> createSource(const SourceDescription& description,
                                               const std::filesystem::path& basePath, Callback& callback);

/// The three imzML settings from "pixelSizeX", "pixelSizeY" (Double) and "representationType"
/// (Integer 0 profile, 1 centroid); an item without its parameter stays in status Error.
importer::imzml::ImzmlConfig imzmlConfigFromParameters(const ParameterMap& parameters);

/// Renames and ignores the source's regions as described; a description is looked up by the
/// region's initial name, children again from the top of the source's regions.
void applyRegionSettings(importer::Source& source, const SourceDescription& description);

/// The first region of the list with that initial name, else the first found below, depth
/// first; empty when none.
std::shared_ptr<importer::Region> findRegionById(const std::vector<std::shared_ptr<importer::Region>>& regions,
                                                 const std::string& id);

}  // namespace tavri::ms::importproject
