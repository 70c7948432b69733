#pragma once

#include <cstdint>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/ms/algorithms/IPeakSelection.h"

namespace tavri::ms::algorithms {

/// Sparse deconvolution of the spectrum into Gaussian peaks of width sigma bins by orthogonal
/// matching pursuit; the peaks are the positions of the chosen Gaussians.
class PeakSelectionOMP : public IPeakSelection {
public:
  /// A sigma of 0 stands for "not known yet": it must be replaced with setSigma before
  /// peaks are selected.
  PeakSelectionOMP(std::uint64_t maxPeaks, double sigma);

  /// At most maxPeaks peaks. The pursuit's own status texts stay hidden; the callback is
  /// asked for cancellation after every peak (a cancelled run gives the peaks chosen so far)
  /// and always receives the finished report. InvalidParameterException while sigma is not
  /// above 0.
  std::set<std::uint64_t> selectPeaks(const boost::numeric::ublas::vector<double>& intensities,
                                      Callback& callback) override;

  /// Replaces sigma and rebuilds the peak shape.
  void setSigma(double sigma);
  double getSigma() const { return sigma_; }
  /// The peak shape: a Gaussian over ceil(5 sigma) bins (made odd), scaled like a
  /// continuous Gaussian of unit L2 norm.
  const boost::numeric::ublas::vector<double>& getKernel() const { return kernel_; }

private:
  boost::numeric::ublas::vector<double> kernel_;
  std::uint64_t maxPeaks_;
  double sigma_;
};

}  // namespace tavri::ms::algorithms
