#pragma once

#include "tavri/ms/ImageRecord.h"

namespace tavri::ms::images {
class IntensityImage;
}

namespace tavri::ms::importer::imzml {

/// The image as PNG bytes with their type ".png", written through a uniquely named file in the
/// system's temporary folder that is removed again, also when writing fails.
ImageRecord renderImageToBytes(images::IntensityImage& image);

}  // namespace tavri::ms::importer::imzml
