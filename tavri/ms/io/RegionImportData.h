#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/io/AttributeRegionImport.h"
#include "tavri/ms/io/ImportedRegion.h"

namespace tavri::ms::io {

/// What an exchange file holds: one image file with its type and world-to-pixel transform,
/// the top-level regions and the attribute definitions, in file order. Created empty by the
/// caller and filled by the reader.
class RegionImportData {
public:
  RegionImportData() = default;

  /// Empty when the file carries no image.
  const std::vector<char>& getImageData() const { return imageData_; }
  const std::string& getImageType() const { return imageType_; }
  /// The identity until a file sets it.
  const TransformMatrix& getWorld2Px() const { return world2Px_; }
  const std::vector<ImportedRegion>& getRegions() const { return regions_; }
  const std::vector<AttributeRegionImportPtr>& getAttributes() const { return attributes_; }

  void setImage(std::vector<char> data, std::string type);
  void setWorld2Px(const TransformMatrix& world2Px);
  void addRegion(ImportedRegion region);
  void addAttribute(AttributeRegionImportPtr attribute);

private:
  std::vector<char> imageData_;
  std::string imageType_;
  TransformMatrix world2Px_;
  std::vector<ImportedRegion> regions_;
  std::vector<AttributeRegionImportPtr> attributes_;
};

using RegionImportDataPtr = std::shared_ptr<RegionImportData>;

}  // namespace tavri::ms::io
