/*
 * Works on a private copy of the image. Positive pixels are pulled out with their indices,
 * equalised as a list and written back, so dark pixels do not influence the histogram. Each level
 * then refills one binary matrix, which is filtered in place and counted.
 */
#include "tavri/math/morphology/StructureValue.h"

#include <algorithm>
#include <vector>

#include "tavri/math/morphology/ConnectedComponents.h"
#include "tavri/math/morphology/Dilatation.h"
#include "tavri/math/morphology/Erosion.h"
#include "tavri/math/morphology/ImageEqualization.h"

namespace tavri::math::morphology {

StructureValue::StructureValue(std::size_t levels) : levels_(levels), cross_(3, 3, true), square_(3, 3, true) {
  cross_(0, 0) = false;
  cross_(0, 2) = false;
  cross_(2, 0) = false;
  cross_(2, 2) = false;
}

double StructureValue::compute(boost::numeric::ublas::matrix<double> image) const {
  if (levels_ < 2) {
    return 0.0;
  }
  const std::size_t pixelCount = image.size1() * image.size2();
  double* pixels = image.data().begin();
  std::vector<double> bright;
  std::vector<std::size_t> brightIndices;
  for (std::size_t k = 0; k < pixelCount; ++k) {
    // The negated test also catches values that are not numbers, which a plain <= 0.0 would let
    // through.
    if (!(pixels[k] > 0.0)) {
      pixels[k] = 0.0;
    } else {
      bright.push_back(pixels[k]);
      brightIndices.push_back(k);
    }
  }
  if (bright.size() < 4) {
    return 0.0;
  }
  const auto [minIt, maxIt] = std::minmax_element(pixels, pixels + pixelCount);
  // Equal bright pixels beside dark ones pass this test; equalisation then makes them not a
  // number, no threshold selects them, and the component check below returns 0.
  if (*minIt == *maxIt) {
    return 0.0;
  }

  clipToQuantiles(bright, 0.01, 0.99);
  equalizeHistogram(bright, 256, 0.0, 1.0);
  for (std::size_t b = 0; b < bright.size(); ++b) {
    pixels[brightIndices[b]] = bright[b];
  }

  Dilatation dilatation;
  dilatation.setMask(cross_);
  Erosion erosion;
  erosion.setMask(square_);

  boost::numeric::ublas::matrix<double> level(image.size1(), image.size2());
  double* levelPixels = level.data().begin();
  std::size_t components = 0;
  // Accumulated by addition: the last level lies at about 1 and selects (almost) no pixel.
  double threshold = 0.0;
  for (std::size_t j = 0; j < levels_; ++j) {
    for (std::size_t k = 0; k < pixelCount; ++k) {
      // Strict, so at threshold 0 the dark pixels and those of the lowest histogram bin stay
      // unset.
      levelPixels[k] = threshold < pixels[k] ? 1.0 : 0.0;
    }
    // The order matters: away from the border, a lone pixel grows into a cross, which holds no
    // full 3x3 square, so the erosion removes it.
    dilatation.apply(level);
    erosion.apply(level);
    components += countConnectedComponents(level);
    // Five levels give steps of 0.25: 0, 0.25, 0.5, 0.75 and 1.
    threshold += 1.0 / static_cast<double>(levels_ - 1);
  }
  if (components == 0) {
    return 0.0;
  }
  return static_cast<double>(bright.size()) * static_cast<double>(levels_) / static_cast<double>(components);
}

}  // namespace tavri::math::morphology
