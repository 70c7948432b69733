#include "tavri/ms/algorithms/PeakSelectionSNR.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tavri/Assert.h"
#include "tavri/math/filtering/MadFilter.h"
#include "tavri/math/filtering/MeanFilter.h"
#include "tavri/math/filtering/MedianFilter.h"
#include "tavri/math/morphology/Dilatation.h"

namespace tavri::ms::algorithms {

PeakSelectionSNR::PeakSelectionSNR(double snr, std::uint64_t window1width, std::uint64_t window2Width, double threshold)
    : snr_(snr), window1Width_(window1width), window2Width_(window2Width), threshold_(threshold) {
  // The checks keep these lines: their texts name them.
  TAVRI_ASSERT(window1width >= 1, "Window 1 size needs to be at least 1.");
  TAVRI_ASSERT(window2Width >= 1, "Window 2 size needs to be at least 1.");
  TAVRI_ASSERT(threshold >= 0 && threshold <= 1, "Threshold needs to be between 0 and 1");
  TAVRI_ASSERT(snr > 0, "Signal-to-noise needs to be greater than 0.");
}

std::set<std::uint64_t> PeakSelectionSNR::selectPeaks(const boost::numeric::ublas::vector<double>& intens,
                                                      Callback& callback) {
  // The window checks keep these lines too; the callback is not used, the selection is
  // a few filter passes.
  const std::size_t n = intens.size();
  TAVRI_ASSERT(window1Width_ <= intens.size(), "Window 1 too small for given intensities.");
  TAVRI_ASSERT(window2Width_ <= intens.size(), "Window 2 too small for given intensities.");

  // The intensity quantile at the threshold: rank ceil(n * threshold - 1), at least 0.
  std::vector<double> sorted(intens.begin(), intens.end());
  const auto rank = static_cast<std::size_t>(
      std::max<std::int32_t>(0, static_cast<std::int32_t>(std::ceil(static_cast<double>(n) * threshold_ - 1.0))));
  // NaN ranks above every number, so that the selection has an order to work with.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank), sorted.end(),
                   [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
  const double quantile = sorted[rank];

  boost::numeric::ublas::vector<double> mean = intens;
  math::filtering::MeanFilter(window1Width_).apply(mean);
  boost::numeric::ublas::vector<double> maximum = intens;
  math::morphology::Dilatation dilatation;
  dilatation.math::filtering::IMaskVectorFilter<bool>::setMask(boost::numeric::ublas::vector<bool>(window1Width_, true));
  dilatation.apply(maximum);
  boost::numeric::ublas::vector<double> median = intens;
  math::filtering::MedianFilter medianFilter;
  medianFilter.math::filtering::IMaskVectorFilter<bool>::setMask(boost::numeric::ublas::vector<bool>(window2Width_, true));
  medianFilter.apply(median);
  boost::numeric::ublas::vector<double> mad = intens;
  math::filtering::MadFilter(window2Width_).apply(mad);

  std::set<std::uint64_t> peaks;
  for (std::size_t i = 0; i < n; ++i) {
    if (intens(i) == maximum(i) && mean(i) > quantile && mean(i) - median(i) > mad(i) * snr_) {
      peaks.insert(peaks.end(), i);
    }
  }
  return peaks;
}

}  // namespace tavri::ms::algorithms
