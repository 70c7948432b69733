#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/io/AttributeRegionValueImport.h"
#include "tavri/ms/io/ImportedRegion.h"

namespace tavri {
class Callback;
}
namespace tavri::ms {
class IStorage;
class Region;
}  // namespace tavri::ms
class RegionImportModel;

// The back end of the region import wizard: creates the chosen regions of an exchange file in
// the project, each with the project's spots inside its outline and the outline clipped to its
// parent, and stores the file's image as an optical image unless the project knows it. Runs
// on a background task; reports through the callback; logs on the channel "RegionImporter".

/// The whole import, inside one bulk change of the project (closed on every way out). A region
/// without spots is skipped with its sub-regions and a warning; so is one without a name.
void importRegions(const RegionImportModel& model, tavri::Callback& callback);
/// Creates the file's attribute definitions the project lacks; existing ones stay as they are.
void importAttributeRegions(const RegionImportModel& model);
/// Imports the region below the parent and then its sub-regions below it. Answers the count of
/// regions done after it and its descendants, and the created region (null when skipped).
std::pair<std::uint64_t, std::shared_ptr<tavri::ms::Region>> importRegion(
    const std::shared_ptr<tavri::ms::Region>& parent, const tavri::ms::io::ImportedRegion& data,
    const tavri::ms::TransformMatrix& transform, std::uint64_t done, std::uint64_t total, tavri::Callback& callback);
/// 1 + the regions below.
std::uint64_t countRegions(const tavri::ms::io::ImportedRegion& data);
/// Gives the region the value, creating the attribute when the project lacks it; a value of
/// another type than the project's attribute is skipped and logged.
void importAttributeValue(const std::shared_ptr<tavri::ms::IStorage>& storage,
                          const tavri::ms::io::AttributeRegionValueImportPtr& value,
                          const std::shared_ptr<tavri::ms::Region>& region);
