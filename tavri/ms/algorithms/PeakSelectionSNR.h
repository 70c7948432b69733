#pragma once

#include <cstdint>

#include "tavri/ms/algorithms/IPeakSelection.h"

namespace tavri::ms::algorithms {

/// Local maxima that stand out of the local noise: a bin is a peak when it is the maximum of
/// its signal window, its moving mean lies above the intensity quantile at the threshold, and
/// its moving mean exceeds the moving median of the noise window by more than snr times the
/// moving median absolute deviation.
class PeakSelectionSNR : public IPeakSelection {
public:
  /// The arguments are checked in the order window1width, window2Width, threshold (a fraction
  /// from 0 to 1), snr (above 0); the first failing check throws through the assertion thrower.
  PeakSelectionSNR(double snr, std::uint64_t window1width, std::uint64_t window2Width, double threshold);

  /// Assertion failures when a window is longer than the spectrum. The callback is not used.
  std::set<std::uint64_t> selectPeaks(const boost::numeric::ublas::vector<double>& intens,
                                      Callback& callback) override;

private:
  double snr_;
  std::uint64_t window1Width_;
  std::uint64_t window2Width_;
  double threshold_;
};

}  // namespace tavri::ms::algorithms
