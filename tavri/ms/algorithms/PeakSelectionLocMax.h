#pragma once

#include <cstdint>

#include "tavri/ms/algorithms/IPeakSelection.h"

namespace tavri::ms::algorithms {

/// Plain local maxima: a bin is a peak when it holds the first maximum of the window of
/// windowWidth bins around it (windowWidth / 2 before it). Bins whose window does not fit
/// into the spectrum are not examined.
class PeakSelectionLocMax : public IPeakSelection {
public:
  /// InvalidParameterException for a window width of 0.
  explicit PeakSelectionLocMax(std::uint64_t windowWidth);

  /// Asks the callback for cancellation after every bin (a cancelled run gives the peaks
  /// found so far without a finished report); otherwise ends with the finished report.
  std::set<std::uint64_t> selectPeaks(const boost::numeric::ublas::vector<double>& intensities,
                                      Callback& callback) override;

private:
  std::uint64_t windowWidth_;
};

}  // namespace tavri::ms::algorithms
