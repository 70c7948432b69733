/*
 * Hands the mask and border mode of the matching base to maximumFilter, which overwrites the data
 * with the result.
 */
#include "tavri/math/morphology/Dilatation.h"

#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/morphology/ExtremumFilter.h"

namespace tavri::math::morphology {

Dilatation::Dilatation()
    : filtering::IMaskMatrixFilter<bool>(filtering::REPLICATE), filtering::IMaskVectorFilter<bool>(filtering::REPLICATE) {}

// Both bases carry a mask_ and a borderMode_, so the names must be qualified; a matrix mask has no
// effect here.
void Dilatation::apply(boost::numeric::ublas::vector<double>& signal) {
  maximumFilter(signal, filtering::IMaskVectorFilter<bool>::mask_, filtering::IMaskVectorFilter<bool>::borderMode_);
}

void Dilatation::apply(boost::numeric::ublas::matrix<double>& image) {
  maximumFilter(image, filtering::IMaskMatrixFilter<bool>::mask_, filtering::IMaskMatrixFilter<bool>::borderMode_);
}

}  // namespace tavri::math::morphology
