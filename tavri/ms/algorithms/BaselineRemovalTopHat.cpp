/*
 * Takes as baseline what a white top-hat filter removes from the spectrum. The constructor sets an
 * all-true mask once; removeBaseline() filters a copy in place and subtracts it from the input, so
 * the two results add up to the input, apart from rounding.
 */
#include "tavri/ms/algorithms/BaselineRemovalTopHat.h"

#include "tavri/InvalidParameterException.h"

namespace tavri::ms::algorithms {

namespace {

std::uint64_t baselineRemovalTopHatCheckedSize(std::uint64_t filterSize) {
  if (filterSize == 0) {
    throw InvalidParameterException("The top hat filter size needs to be at least 1.");
  }
  return filterSize;
}

}  // namespace

// The size check comes first because filterSize_ is declared before structuringElement_, which is
// sized from it; this member order must stay.
BaselineRemovalTopHat::BaselineRemovalTopHat(std::uint64_t filterSize)
    : filterSize_(baselineRemovalTopHatCheckedSize(filterSize)), structuringElement_(filterSize_, true) {
  topHat_.math::filtering::IMaskVectorFilter<bool>::setMask(structuringElement_);
}

const boost::numeric::ublas::vector<double>& BaselineRemovalTopHat::removeBaseline(
    const boost::numeric::ublas::vector<double>& spectrum) {
  corrected_ = spectrum;
  topHat_.apply(corrected_);
  baseline_ = spectrum - corrected_;
  return corrected_;
}

std::unique_ptr<IBaselineRemoval> BaselineRemovalTopHat::clone() const {
  return std::make_unique<BaselineRemovalTopHat>(filterSize_);
}

}  // namespace tavri::ms::algorithms
