/*
 * Generates an axis of m/z values from minMz_ to maxMz_, spaced by one of three laws. validate()
 * throws for a reversed range or a point count of 0, whereas generateAxis() returns an empty axis
 * for these, so a caller who wants the reason calls validate() first.
 */
#include "tavri/ms/algorithms/MassAxisDefinition.h"

#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tavri/InvalidParameterException.h"

namespace tavri::ms::algorithms {

void MassAxisDefinition::validate() const {
  if (minMz_ > maxMz_) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Invalid mass duvex, since minMz (" << minMz_ << ") greater than maxMz (" << maxMz_ << ").";
    throw std::runtime_error(text.str());
  }
  if (dataPoints_ == 0) {
    throw std::runtime_error("There are no datapoints.");
  }
}

std::vector<double> MassAxisDefinition::generateAxis() const {
  const double a = minMz_;
  const double b = maxMz_;
  if (a > b || dataPoints_ == 0) {
    return {};
  }
  // Equal bounds give a single point, whatever dataPoints_ says.
  if (a == b) {
    return {a};
  }
  const std::uint64_t n = dataPoints_;
  const double count = static_cast<double>(n);
  std::vector<double> axis(n);
  switch (type_) {
    case CONSTANT: {
      const double step = (b - a) / (count - 1.0);
      for (std::uint64_t i = 0; i < n; ++i) {
        axis[i] = static_cast<double>(i) * step + a;
      }
      break;
    }
    case LINEAR: {
      // The first step h grows by e per bin, so that the n - 1 steps add up to b - a.
      const double h = (b - a) / (2.0 * count);
      const double g = count - 1.0;
      // For a = 0, b = 24 and n = 4, h is 3, g is 3 and e is 5: the steps 3, 8 and 13 give the
      // axis 0, 3, 11, 24.
      const double e = ((b - a) - g * h) * 2.0 / g / (g - 1.0);
      axis[0] = a;
      for (std::uint64_t i = 1; i < n; ++i) {
        const double x = static_cast<double>(i);
        axis[i] = (x - 1.0) * e * x * 0.5 + a + x * h;
      }
      break;
    }
    case SQUARE: {
      // The negated test also rejects NaN; a first value of 0 would make 1 / a infinite.
      if (!(a > 0.0)) {
        throw InvalidParameterException("A square mass axis needs a first m/z above 0.");
      }
      // The points are evenly spaced in 1 / mz, so the steps widen towards high m/z: 100 to 200
      // with 3 points gives 100, about 133.3 and 200.
      const double e = (1.0 / a - 1.0 / b) / (count - 1.0);
      for (std::uint64_t i = 0; i < n; ++i) {
        axis[i] = 1.0 / (1.0 / a - static_cast<double>(i) * e);
      }
      break;
    }
    default:
      throw InvalidParameterException("Unknown mass axis type " + std::to_string(static_cast<int>(type_)) + ".");
  }
  // Also settles what the laws leave undefined for one or two points.
  axis[n - 1] = b;
  return axis;
}

}  // namespace tavri::ms::algorithms
