/*
 * Keeps an image's bytes with its transform and the inverse, computed once at construction, and
 * takes the file name and stem from the image's name.
 */
#include "tavri/ms/importer/SourceOpticalImage.h"

#include <utility>

namespace tavri::ms::importer {

SourceOpticalImage::SourceOpticalImage() = default;

SourceOpticalImage::SourceOpticalImage(std::string name_, const TransformMatrix& transform_, const ImageRecord& image)
    : transform(transform_),
      world2Px(invertTransform(transform_)),
      imageData(image.bytes),
      imageType(image.type),
      name(std::move(name_)) {}

std::string SourceOpticalImage::getFileName() const {
  // The last separator of either kind counts: "a\b/c.tif" gives "c.tif", and a name that ends in a
  // separator gives "".
  const auto separator = name.find_last_of("/\\");
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::string SourceOpticalImage::getStem() const {
  const auto fileName = getFileName();
  // Only the last dot counts, so "a.ome.tif" gives "a.ome".
  const auto dot = fileName.rfind('.');
  // A leading dot names a hidden file, not an extension.
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

}  // namespace tavri::ms::importer
