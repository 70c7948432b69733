#pragma once

#include <string>
#include <vector>

#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms::importer {

/// An image a source brings along (a scanned slide, a total ion count picture) with its
/// pixel-to-world transform in the source's world frame.
struct SourceOpticalImage {
  /// Identity transforms, no bytes, empty texts.
  SourceOpticalImage();
  /// Throws TavriException "Cannot calculate inverse matrix." for a singular transform.
  SourceOpticalImage(std::string name, const TransformMatrix& transform, const ImageRecord& image);

  /// Last path component; "/" and "\" both separate components.
  std::string getFileName() const;
  /// The file name without its extension.
  std::string getStem() const;

  TransformMatrix transform;
  TransformMatrix world2Px;
  std::vector<char> imageData;
  std::string imageType;
  std::string name;
};

}  // namespace tavri::ms::importer
