#pragma once

#include <QColor>

#include "tavri/ms/ImageRecord.h"

namespace tavri::test {

/// A PNG of the given size in one colour, as the project stores optical images.
ms::ImageRecord pngImageRecord(int width, int height, const QColor& colour = Qt::white);

}  // namespace tavri::test
