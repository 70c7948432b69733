/*
 * Draws one grey value per imported spot and returns the picture as PNG bytes. The values are read
 * twice through spotMap, once for their range and once to hand the scaled greys to a
 * SpotRasterMapper. The finished raster is then flipped top to bottom, and the same flip goes into
 * pixelToWorld so that the picture and its placement agree.
 */
#include "tavri/ms/importer/renderTotalIonCountImage.h"

#include <algorithm>
#include <limits>

#include "tavri/ms/Registration.h"
#include "tavri/ms/SpotRasterMapper.h"
#include "tavri/ms/images/IntensityImage.h"
#include "tavri/ms/importer/imzml/renderImageToBytes.h"

namespace tavri::ms::importer {

ImageRecord renderTotalIonCountImage(const std::shared_ptr<Registration>& registration,
                                     const std::vector<double>& values,
                                     const std::map<SpotId, std::uint64_t>& spotMap, TransformMatrix& pixelToWorld) {
  SpotRasterMapper mapper(registration);
  double smallest = std::numeric_limits<double>::max();
  double largest = 0.0;
  for (const auto& entry : spotMap) {
    smallest = std::min(smallest, values.at(entry.second));
    largest = std::max(largest, values.at(entry.second));
  }
  // Equal values show at full scale.
  if (smallest == largest) smallest = 0.0;
  // For the values 20, 40 and 120 the range is 100 and the greys are 0, 51 and 255. For 5 and 5,
  // smallest has become 0, so both give 255.
  const double range = largest - smallest;
  for (const auto& entry : spotMap) {
    // Only all-zero values leave no range: black rather than 0 / 0.
    mapper.addSpot(entry.second, range > 0.0 ? (values.at(entry.second) - smallest) / range * 255.0 : 0.0);
  }
  const auto raster = mapper.toImage();
  const std::size_t width = raster.size2();
  const std::size_t height = raster.size1();
  // A picture's matrix row is its column; its first row is the raster's last.
  images::IntensityImage::Matrix picture(width, height);
  for (std::size_t row = 0; row < height; ++row) {
    for (std::size_t column = 0; column < width; ++column) picture(column, row) = raster(height - 1 - row, column);
  }
  // Undoes the flip above: picture row r lies at raster y = y0 + height - 1 - r. With y0 = 10 and
  // height 3, row 0 maps to 12 and row 2 to 10.
  TransformMatrix pictureToRaster;
  pictureToRaster(0, 3) = static_cast<double>(mapper.getX0());
  pictureToRaster(1, 1) = -1.0;
  pictureToRaster(1, 3) = static_cast<double>(mapper.getY0() + mapper.getHeight()) - 1.0;
  pixelToWorld = multiplyTransforms(mapper.getPixelToWorld(), pictureToRaster);

  images::IntensityImage image(picture);
  image.setColorMap("grayscale");
  return imzml::renderImageToBytes(image);
}

}  // namespace tavri::ms::importer
