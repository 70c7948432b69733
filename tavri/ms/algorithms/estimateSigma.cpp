/*
 * Measures a typical peak width by matching Gaussians of growing width against the tallest peaks
 * of a spectrum and taking the median of the best matches. estimateSigma walks the heights
 * downwards, asks peakFlanks how far each maximum extends and hands the balanced ones to
 * estimatePeakSigma. That call rescales the peak's window inside the working copy, so the current
 * maxima are collected again after it, while the list of heights to visit stays as it was at the
 * start.
 */
#include "tavri/ms/algorithms/estimateSigma.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/filtering/NaiveFilter.h"
#include "tavri/math/metrics/l2Norm.h"

namespace tavri::ms::algorithms {

namespace {

// The heights of the current strict local maxima, sorted: a height that is none of them finds
// no candidate in a scan, so the scan can be skipped.
std::vector<double> estimateSigmaMaximumHeights(const boost::numeric::ublas::vector<double>& v) {
  std::vector<double> heights;
  // Comparing k + 1 with the size, not k with size - 1, keeps an empty vector from wrapping the
  // unsigned bound.
  for (std::size_t k = 1; k + 1 < v.size(); ++k) {
    if (v(k) > v(k - 1) && v(k) > v(k + 1)) {
      heights.push_back(v(k));
    }
  }
  std::sort(heights.begin(), heights.end());
  return heights;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> peakFlanks(const boost::numeric::ublas::vector<double>& intensities,
                                                   std::uint64_t apex) {
  const auto& v = intensities;
  const std::uint64_t n = v.size();
  std::uint32_t left = 1;
  if (apex >= 3) {
    // Equal neighbours continue the flank, so a plateau does not end it. The bound j > 1 keeps
    // sample 0 out of the count: for 0 1 2 5 3 1 2 with apex 3 the result is left 2, right 2.
    for (std::uint64_t j = apex - 1; j > 1 && v(j) >= v(j - 1); --j) {
      ++left;
    }
  }
  std::uint32_t right = 1;
  if (apex + 2 < n) {
    for (std::uint64_t j = apex + 1; j + 1 < n - 1 && v(j) >= v(j + 1); ++j) {
      ++right;
    }
  }
  return {left, right};
}

double estimatePeakSigma(boost::numeric::ublas::vector<double>& intensities, std::uint64_t apex,
                         const std::pair<std::uint32_t, std::uint32_t>& flanks) {
  const std::uint64_t length = static_cast<std::uint64_t>(flanks.first) + flanks.second;
  const std::uint64_t begin = apex - flanks.first;
  boost::numeric::ublas::vector<double> window(length);
  for (std::uint64_t i = 0; i < length; ++i) {
    window(i) = intensities(begin + i);
  }
  window /= math::metrics::l2Norm().norm(window);
  for (std::uint64_t i = 0; i < length; ++i) {
    intensities(begin + i) = window(i);
  }

  // Integer division: flanks of 4 and 3 give length 7 and half 3, so the widths 0.75 to 2.75 are
  // tried.
  const auto half = static_cast<double>(length / 2);
  math::filtering::NaiveFilter filter;
  filter.math::filtering::IMaskVectorFilter<double>::setBorderMode(math::filtering::ZEROS);
  filter.setParallel(0);
  double best = 0.0;
  double bestSigma = 0.0;
  for (std::uint64_t step = 0;; ++step) {
    const double s = 0.75 + 0.25 * static_cast<double>(step);
    if (!(s < half)) {
      break;
    }
    auto kernelLength = static_cast<std::uint64_t>(std::ceil(4.0 * static_cast<double>(static_cast<float>(s))));
    // An odd length gives the kernel a middle sample. Width 1 asks for 4 samples and gets 5, with
    // centre 2 and offsets from -2 to 2.
    if (kernelLength % 2 == 0) {
      ++kernelLength;
    }
    const auto centre = static_cast<std::int64_t>(std::floor(static_cast<float>(kernelLength) * 0.5F));
    boost::numeric::ublas::vector<double> kernel(kernelLength);
    for (std::uint64_t i = 0; i < kernelLength; ++i) {
      const std::int64_t offset = static_cast<std::int64_t>(i) - centre;
      kernel(i) = std::exp(-static_cast<double>(offset * offset) / (2.0 * s * s));
    }
    // Window and kernel both have norm 1, so the responses of different widths can be compared;
    // otherwise a longer kernel would gain from its size alone.
    kernel /= math::metrics::l2Norm().norm(kernel);
    filter.math::filtering::IMaskVectorFilter<double>::setMask(kernel);
    boost::numeric::ublas::vector<double> matched = window;
    filter.apply(matched);
    double largest = 0.0;
    for (double value : matched) {
      largest = std::max(largest, std::abs(value));
    }
    if (largest > best) {
      best = largest;
      bestSigma = s;
    }
  }
  return bestSigma;
}

double estimateSigma(boost::numeric::ublas::vector<double> intensities, std::uint64_t maxPeaks, double symmetry,
                     std::uint64_t minPeaks, std::uint64_t maxRejected) {
  auto& v = intensities;
  const std::size_t n = v.size();
  // Candidate heights, highest first; NaN is never the height of a maximum.
  std::vector<double> heights;
  std::copy_if(v.begin(), v.end(), std::back_inserter(heights), [](double x) { return !std::isnan(x); });
  std::sort(heights.begin(), heights.end(), std::greater<double>());

  std::vector<double> sigmas;
  std::uint64_t rejected = 0;
  const auto done = [&] {
    return sigmas.size() >= maxPeaks || (rejected >= maxRejected && sigmas.size() >= minPeaks);
  };
  std::vector<double> maximumHeights = estimateSigmaMaximumHeights(v);
  bool stop = false;
  for (std::size_t h = 0; h < heights.size() && !stop; ++h) {
    const double f = heights[h];
    // Only an accepted candidate changes v, so a height that no maximum has now finds nothing.
    if (std::binary_search(maximumHeights.begin(), maximumHeights.end(), f)) {
      for (std::size_t k = 1; k + 1 < n; ++k) {
        if (!(v(k) == f && v(k) > v(k - 1) && v(k) > v(k + 1))) {
          continue;
        }
        const auto flanks = peakFlanks(v, k);
        const double ratio = static_cast<double>(flanks.second) / static_cast<double>(flanks.first);
        // With symmetry 2, flanks of 3 and 7 give 2.33 and are rejected, while 6 and 3 give 0.5
        // and pass.
        if (ratio > symmetry || ratio < 1.0 / symmetry) {
          ++rejected;
          continue;
        }
        const double sigma = estimatePeakSigma(v, k, flanks);
        if (sigma > 0.0) {
          sigmas.push_back(sigma);
        }
        // Needed even after a width of 0, since estimatePeakSigma has already rescaled the window.
        maximumHeights = estimateSigmaMaximumHeights(v);
        if (done()) {
          stop = true;
          break;
        }
      }
    }
    // Rejections are weighed here, after the whole scan of one height, or right after an accepted
    // peak.
    stop = stop || done();
  }
  if (sigmas.empty()) {
    return 0.0;
  }
  std::sort(sigmas.begin(), sigmas.end());
  const std::size_t middle = sigmas.size() / 2;
  // For an even count the two middle widths are averaged: 1, 1.25, 1.5 and 2 give 1.375.
  return sigmas.size() % 2 == 1 ? sigmas[middle] : (sigmas[middle - 1] + sigmas[middle]) * 0.5;
}

}  // namespace tavri::ms::algorithms
