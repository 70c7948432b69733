#include "tavri/ms/algorithms/MedianNormalization.h"

#include <vector>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/filtering/Median.h"

namespace tavri::ms::algorithms {

double MedianNormalization::norm(const boost::numeric::ublas::vector<double>& spectrum) const {
  if (spectrum.empty()) {
    return 0.0;
  }
  return math::filtering::median(std::vector<double>(spectrum.begin(), spectrum.end()));
}

}  // namespace tavri::ms::algorithms
