#pragma once

#include <cstdint>

#include "tavri/math/filtering/NaiveFilter.h"
#include "tavri/ms/algorithms/IBaselineRemoval.h"

namespace tavri::ms::algorithms {

/// Smooths the spectrum from below: a Gaussian smoothing pass followed by clipping to the
/// spectrum, repeated; the result is the baseline. Works on the values strictly between the
/// first and the last non-zero value; everything outside, and those two values themselves,
/// come out as 0. Corrected values are never negative.
class BaselineRemovalConvolution : public IBaselineRemoval {
public:
  /// A Gaussian of sigma bins (5 sigma wide, made odd, weights summing to 1; no weights for a
  /// sigma that is not above 0); InvalidParameterException for a sigma too large for a kernel.
  BaselineRemovalConvolution(double sigma, std::uint64_t iterations);

  /// A spectrum without two non-zero values comes back unchanged and leaves the baseline as it
  /// was; with two adjacent ones it comes back unchanged with a zero baseline.
  const boost::numeric::ublas::vector<double>& removeBaseline(
      const boost::numeric::ublas::vector<double>& spectrum) override;
  /// Copies everything, the last results included.
  std::unique_ptr<IBaselineRemoval> clone() const override;

  const boost::numeric::ublas::vector<double>& getKernel() const { return kernel_; }

  /// Smoothing on two threads (the default) or on the calling thread alone, with the same
  /// results to the bit. A single spectrum gains nothing from waking a second thread for every
  /// pass; a clone keeps the choice.
  void setParallel(bool parallel) { filter_.setParallel(parallel ? 1 : 0); }

private:
  boost::numeric::ublas::vector<double> kernel_;
  double sigma_;
  std::uint64_t iterations_;
  math::filtering::NaiveFilter filter_;
};

}  // namespace tavri::ms::algorithms
