/*
 * Hands the spectrum straight to the infinity norm, where signs do not matter.
 */
#include "tavri/ms/algorithms/MaxNormalization.h"

namespace tavri::ms::algorithms {

double MaxNormalization::norm(const boost::numeric::ublas::vector<double>& spectrum) const {
  return linfNorm_.norm(spectrum);
}

}  // namespace tavri::ms::algorithms
