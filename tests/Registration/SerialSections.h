#pragma once

#include <QColor>
#include <QPointF>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/TransformMatrix.h"

namespace tavri::test {

/// Three serial sections "A", "B" and "C" of 4 × 4 spots of 50 µm, side by side at x 0, 500
/// and 1000 µm, y 0 to 200 µm. A shows a red and a blue block on white; B shows A turned a
/// quarter anticlockwise, C shows A mirrored left-right. One overview image "Overview" of
/// 1250 × 200 pixels covers all spots at 1 pixel per µm.
class SerialSections {
public:
  explicit SerialSections(const std::string& fileName);

  std::shared_ptr<ms::IStorage> storage;
  std::shared_ptr<ms::OpticalImage> overview;

  std::shared_ptr<ms::Region> region(const std::string& name) const;
  /// Spot indices of a section: A 0 to 15, B 16 to 31, C 32 to 47.
  static std::vector<std::uint64_t> spots(int section);
  /// What the overview image shows at a world point.
  static QColor colourAt(const QPointF& world);
  /// Maps a section's world coordinates onto section A's: the exact registration.
  static QTransform toA(char section);

  /// Centres of the red and the blue block in A, and where they lie in B and C.
  static QPointF red(char section);
  static QPointF blue(char section);
};

/// World y points up: pixel y = 200 − world y.
ms::TransformMatrix serialSectionsWorldToPixel();

}  // namespace tavri::test
