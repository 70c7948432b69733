#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector and the matrix; its users include <boost/numeric/ublas/vector.hpp> and <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::morphology {

/// Moving maximum (minimum) under a flat structuring element over the border-padded data:
/// each output is the largest (smallest) padded value under the true mask elements, starting
/// from the most negative (positive) finite double, which is also the result under a mask
/// without true elements. Values that are not numbers never win. All-true vector masks take
/// a pass whose cost per entry does not depend on the mask length and gives the same result.
void maximumFilter(boost::numeric::ublas::vector<double>& signal, const boost::numeric::ublas::vector<bool>& mask,
                   int borderMode);
void minimumFilter(boost::numeric::ublas::vector<double>& signal, const boost::numeric::ublas::vector<bool>& mask,
                   int borderMode);
void maximumFilter(boost::numeric::ublas::matrix<double>& image, const boost::numeric::ublas::matrix<bool>& mask,
                   int borderMode);
void minimumFilter(boost::numeric::ublas::matrix<double>& image, const boost::numeric::ublas::matrix<bool>& mask,
                   int borderMode);

}  // namespace tavri::math::morphology
