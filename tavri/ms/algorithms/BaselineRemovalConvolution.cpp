/*
 * Estimates a baseline by smoothing the spectrum repeatedly with a Gaussian and clipping to the
 * spectrum after each pass, then subtracts it. The constructor builds the kernel once and hands it
 * to the filter with replicated borders. removeBaseline() works on the span between the outermost
 * non-zero values and leaves its results in corrected_ and baseline_, which later calls overwrite.
 */
#include "tavri/ms/algorithms/BaselineRemovalConvolution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/BorderMode.h"

namespace tavri::ms::algorithms {

namespace {

boost::numeric::ublas::vector<double> baselineRemovalConvolutionKernel(double sigma) {
  // Written as a negation so that NaN ends up here too.
  if (!(sigma > 0.0)) {
    return {};
  }
  // Tested as a double because casting an out-of-range value to int32 is undefined. The bound also
  // leaves room for the increment that makes the length odd.
  if (std::ceil(5.0 * sigma) >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    throw InvalidParameterException("The baseline smoothing width sigma is too large.");
  }
  auto length = static_cast<std::int32_t>(std::ceil(5.0 * sigma));
  // An odd length gives the bell a middle bin: sigma 2 gives length 10, made 11, with centre 5 and
  // offsets from -5 to 5.
  if (length % 2 == 0) {
    ++length;
  }
  const auto centre = static_cast<std::int32_t>(std::floor(static_cast<float>(length) * 0.5F));
  const double factor = 1.0 / (2.0 * sigma * sigma);
  boost::numeric::ublas::vector<double> kernel(static_cast<std::size_t>(length));
  double sum = 0.0;
  for (std::int32_t i = 0; i < length; ++i) {
    const std::int64_t offset = i - centre;
    kernel(static_cast<std::size_t>(i)) = std::exp(-static_cast<double>(offset * offset) * factor);
    sum += std::abs(kernel(static_cast<std::size_t>(i)));
  }
  // Without this division a flat stretch would change its level with every smoothing pass.
  kernel /= sum;
  return kernel;
}

}  // namespace

BaselineRemovalConvolution::BaselineRemovalConvolution(double sigma, std::uint64_t iterations)
    : kernel_(baselineRemovalConvolutionKernel(sigma)), sigma_(sigma), iterations_(iterations) {
  filter_.math::filtering::IMaskVectorFilter<double>::setMask(kernel_);
  filter_.math::filtering::IMaskVectorFilter<double>::setBorderMode(math::filtering::REPLICATE);
  filter_.setParallel(1);
}

const boost::numeric::ublas::vector<double>& BaselineRemovalConvolution::removeBaseline(
    const boost::numeric::ublas::vector<double>& spectrum) {
  corrected_ = spectrum;
  const std::size_t n = spectrum.size();
  const auto isNonZero = [](double value) { return value != 0.0; };
  const auto firstIt = std::find_if(spectrum.begin(), spectrum.end(), isNonZero);
  if (firstIt == spectrum.end()) {
    return corrected_;
  }
  const auto first = static_cast<std::size_t>(firstIt - spectrum.begin());
  std::size_t last = n - 1;
  // This cannot run past bin 0, because the search above has already found a non-zero value.
  while (!isNonZero(spectrum(last))) {
    --last;
  }
  if (first == last) {
    return corrected_;
  }
  baseline_ = boost::numeric::ublas::zero_vector<double>(n);
  if (last == first + 1) {
    return corrected_;
  }
  // The inner part only: the border values themselves are left out of the smoothing.
  const std::size_t begin = first + 1;
  // With the outermost non-zero values in bins 2 and 7, begin is 3 and m is 4, covering bins 3 to
  // 6.
  const std::size_t m = last - first - 1;
  boost::numeric::ublas::vector<double> w(m);
  std::copy(spectrum.begin() + static_cast<std::ptrdiff_t>(begin),
            spectrum.begin() + static_cast<std::ptrdiff_t>(begin + m), w.begin());
  for (std::uint64_t iteration = 0; iteration < iterations_; ++iteration) {
    filter_.apply(w);
    for (std::size_t j = 0; j < m; ++j) {
      // The minimum keeps the baseline from rising above the spectrum: a smoothed 5 over a value
      // of 3 becomes 3. With zero iterations w remains the spectrum itself, so the corrected
      // values are all 0.
      w(j) = std::min(w(j), spectrum(begin + j));
    }
  }
  corrected_ = boost::numeric::ublas::zero_vector<double>(n);
  for (std::size_t j = 0; j < m; ++j) {
    baseline_(begin + j) = w(j);
    corrected_(begin + j) = spectrum(begin + j) - w(j);
  }
  return corrected_;
}

std::unique_ptr<IBaselineRemoval> BaselineRemovalConvolution::clone() const {
  return std::make_unique<BaselineRemovalConvolution>(*this);
}

}  // namespace tavri::ms::algorithms
