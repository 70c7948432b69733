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
                                     const std::map<SpotId, std::uint64_t>& spotMap) {
  SpotRasterMapper mapper(registration);
  double smallest = std::numeric_limits<double>::max();
  double largest = 0.0;
  for (const auto& entry : spotMap) {
    smallest = std::min(smallest, values.at(entry.second));
    largest = std::max(largest, values.at(entry.second));
  }
  // Equal values show at full scale.
  if (smallest == largest) smallest = 0.0;
  const double range = largest - smallest;
  for (const auto& entry : spotMap) {
    // Only all-zero values leave no range: black rather than 0 / 0.
    mapper.addSpot(entry.second, range > 0.0 ? (values.at(entry.second) - smallest) / range * 255.0 : 0.0);
  }
  images::IntensityImage image(mapper.toImage());
  image.setColorMap("grayscale");
  return imzml::renderImageToBytes(image);
}

}  // namespace tavri::ms::importer
