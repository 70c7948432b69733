/*
 * Hands the spectrum to the L1 norm, so negative intensities add their magnitude.
 */
#include "tavri/ms/algorithms/TicNormalization.h"

namespace tavri::ms::algorithms {

double TicNormalization::norm(const boost::numeric::ublas::vector<double>& spectrum) const {
  return l1Norm_.norm(spectrum);
}

}  // namespace tavri::ms::algorithms
