#pragma once

#include "tavri/ms/ImageRecord.h"

namespace tavri::test {

/// A white PNG of the given size, as the project stores optical images.
ms::ImageRecord pngImageRecord(int width, int height);

}  // namespace tavri::test
