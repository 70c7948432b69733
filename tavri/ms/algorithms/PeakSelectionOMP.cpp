/*
 * Samples a Gaussian whenever sigma is set and lets the matching pursuit place copies of it on the
 * spectrum. The kernel also serves as the ready state: setSigma empties it first and refills it
 * only for a sigma that passes the checks, and selectPeaks refuses to run while it is empty.
 */
#include "tavri/ms/algorithms/PeakSelectionOMP.h"

#include <cmath>
#include <limits>

#include "tavri/ForwardCallback.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/OmpConvolution.h"

namespace tavri::ms::algorithms {

namespace {

// The rounded constant keeps the peak shapes of earlier versions bit for bit.
constexpr double kPeakSelectionOmpPi = 3.14159265;

}  // namespace

PeakSelectionOMP::PeakSelectionOMP(std::uint64_t maxPeaks, double sigma) : maxPeaks_(maxPeaks), sigma_(0.0) {
  setSigma(sigma);
}

void PeakSelectionOMP::setSigma(double sigma) {
  sigma_ = sigma;
  kernel_.resize(0);
  // Written as a negation so that NaN ends here too, with an empty kernel.
  if (!(sigma > 0.0)) {
    return;
  }
  // The detour through float is part of the length: 0.2 becomes slightly larger as a float, so the
  // width is 2 rather than 1.
  const double width = std::ceil(5.0 * static_cast<double>(static_cast<float>(sigma)));
  // Checked before the cast to an integer, which an infinite width would make undefined. After the
  // throw sigma_ holds the refused value and the kernel stays empty.
  if (width >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    throw InvalidParameterException("The peak width sigma is too large.");
  }
  auto length = static_cast<std::uint64_t>(width);
  // An odd length gives the Gaussian a middle bin: sigma 2 gives width 10, length 11, centre 5 and
  // offsets from -5 to 5.
  if (length % 2 == 0) {
    ++length;
  }
  const auto centre = static_cast<std::int64_t>(std::floor(static_cast<float>(length) * 0.5F));
  const double scale = std::pow(kPeakSelectionOmpPi, 0.25) * std::sqrt(sigma);
  kernel_.resize(length);
  for (std::uint64_t i = 0; i < length; ++i) {
    const std::int64_t offset = static_cast<std::int64_t>(i) - centre;
    kernel_(i) = std::exp(-static_cast<double>(offset * offset) / (2.0 * sigma * sigma)) / scale;
  }
}

std::set<std::uint64_t> PeakSelectionOMP::selectPeaks(const boost::numeric::ublas::vector<double>& intensities,
                                                      Callback& callback) {
  if (kernel_.empty()) {
    throw InvalidParameterException("The peak width sigma needs to be greater than 0.");
  }
  ForwardCallback forward(callback, 0, 0);
  forward.setForwardStatus(false);
  forward.setForwardProgress(false);
  const math::filtering::OmpResult result =
      math::filtering::ompConvolution(kernel_, intensities, maxPeaks_, 1e-10, forward);
  callback.finished();
  // The set returns the positions in ascending order, whatever order the pursuit chose them in.
  return std::set<std::uint64_t>(result.support.begin(), result.support.end());
}

}  // namespace tavri::ms::algorithms
