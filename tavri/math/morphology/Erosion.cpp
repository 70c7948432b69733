/*
 * Runs minimumFilter in place, with the vector settings for signals and the matrix settings for
 * images.
 */
#include "tavri/math/morphology/Erosion.h"

#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/morphology/ExtremumFilter.h"

namespace tavri::math::morphology {

Erosion::Erosion()
    : filtering::IMaskMatrixFilter<bool>(filtering::REPLICATE), filtering::IMaskVectorFilter<bool>(filtering::REPLICATE) {}

void Erosion::apply(boost::numeric::ublas::vector<double>& signal) {
  minimumFilter(signal, filtering::IMaskVectorFilter<bool>::mask_, filtering::IMaskVectorFilter<bool>::borderMode_);
}

// Reads only the matrix base's mask and border mode; the vector base keeps its own pair, hence the
// qualified names.
void Erosion::apply(boost::numeric::ublas::matrix<double>& image) {
  minimumFilter(image, filtering::IMaskMatrixFilter<bool>::mask_, filtering::IMaskMatrixFilter<bool>::borderMode_);
}

}  // namespace tavri::math::morphology
