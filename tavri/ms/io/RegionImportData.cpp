/*
 * Stores what the reader hands over: the image and the transform replace earlier ones, while
 * regions and attributes are appended, with larger arguments moved in rather than copied.
 */
#include "tavri/ms/io/RegionImportData.h"

#include <utility>

namespace tavri::ms::io {

void RegionImportData::setImage(std::vector<char> data, std::string type) {
  imageData_ = std::move(data);
  imageType_ = std::move(type);
}

void RegionImportData::setWorld2Px(const TransformMatrix& world2Px) { world2Px_ = world2Px; }

void RegionImportData::addRegion(ImportedRegion region) { regions_.push_back(std::move(region)); }

void RegionImportData::addAttribute(AttributeRegionImportPtr attribute) { attributes_.push_back(std::move(attribute)); }

}  // namespace tavri::ms::io
