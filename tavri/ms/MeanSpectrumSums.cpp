/*
 * Accumulates three values per bin and turns them into mean and sample variance at the end. Spots
 * may arrive whole, by bin range, one bin at a time or eight bins at a time, and all these routes
 * update the same three vectors. The number of spots is not kept here: the caller counts them,
 * including those behind merged spectra, and passes the total to finish.
 */
#include "tavri/ms/MeanSpectrumSums.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tavri/platform/EightBinSums.h"

namespace tavri::ms {

MeanSpectrumSums::MeanSpectrumSums(std::size_t bins) : sum_(bins, 0.0), squares_(bins, 0.0), maximum_(bins, 0.0) {}

void MeanSpectrumSums::add(const float* values, std::size_t count, double factor) {
  addBins(values, 0, std::min(count, sum_.size()), factor);
}

void MeanSpectrumSums::addBins(const float* values, std::size_t firstBin, std::size_t endBin, double factor) {
  const std::size_t bins = std::min(endBin, sum_.size());
  // Must come before the subtraction below: bins - firstBin is unsigned and would wrap to a huge
  // count for a range starting past the end.
  if (firstBin >= bins) return;
  platform::addSpotToBins(sum_.data() + firstBin, squares_.data() + firstBin, maximum_.data() + firstBin,
                          values + firstBin, bins - firstBin, factor);
}

void MeanSpectrumSums::addSpots(std::size_t bin, const float* values, std::size_t count, const double* factors) {
  if (bin >= sum_.size()) return;
  // Starting from the stored values lets a bin's spots come in several calls, as long as the calls
  // follow the spots' order.
  double sum = sum_[bin];
  double squares = squares_[bin];
  double maximum = maximum_[bin];
  // As in addBins, value by value: the sums take the spots in the same order, to the bit.
  for (std::size_t spot = 0; spot < count; ++spot) {
    const double x = factors[spot] * static_cast<double>(values[spot]);
    const double magnitude = std::abs(x);
    // NaN needs no test of its own, since both comparisons are false for it.
    const bool usable = magnitude >= std::numeric_limits<double>::min() && magnitude <= std::numeric_limits<double>::max();
    sum += usable ? x : 0.0;
    squares += usable ? x * x : 0.0;
    maximum = usable && x > maximum ? x : maximum;
  }
  sum_[bin] = sum;
  squares_[bin] = squares;
  maximum_[bin] = maximum;
}

void MeanSpectrumSums::addEightBins(std::size_t firstBin, const float* values, std::size_t count,
                                    const double* factors) {
  // The copies do not check the range, so the caller must keep firstBin + 8 within the bins.
  platform::EightBinSums eight;
  std::copy_n(sum_.begin() + firstBin, 8, eight.sum);
  std::copy_n(squares_.begin() + firstBin, 8, eight.squares);
  std::copy_n(maximum_.begin() + firstBin, 8, eight.maximum);
  platform::addEightBins(eight, values, count, factors);
  std::copy_n(eight.sum, 8, sum_.begin() + firstBin);
  std::copy_n(eight.squares, 8, squares_.begin() + firstBin);
  std::copy_n(eight.maximum, 8, maximum_.begin() + firstBin);
}

// Reverses finish. Values 1 and 3 have mean 2 and variance 2; with n = 2 this adds 4 to the sum
// and 1 * 2 + 2 * 2 * 2 = 10 to the squares, just as 1 + 9 would. The three vectors need a value
// for each bin.
void MeanSpectrumSums::addMeanSpectrum(const std::vector<double>& mean, const std::vector<double>& variances,
                                       const std::vector<double>& skyline, std::uint64_t n) {
  const double count = static_cast<double>(n);
  for (std::size_t bin = 0; bin < sum_.size(); ++bin) {
    const double m = mean[bin];
    // The sum of squares from the mean and the sample variance; m² alone for one spot.
    const double squares = (count - 1.0) * variances[bin] + count * m * m;
    sum_[bin] += count * m;
    squares_[bin] += squares;
    if (skyline[bin] > maximum_[bin]) maximum_[bin] = skyline[bin];
  }
}

void MeanSpectrumSums::finish(std::uint64_t n, std::vector<double>& mean, std::vector<double>& variances) const {
  const std::size_t bins = sum_.size();
  mean.assign(bins, 0.0);
  variances.assign(bins, 0.0);
  // A region without spots stores zeros instead of dividing by zero.
  if (n == 0) return;
  const double count = static_cast<double>(n);
  for (std::size_t bin = 0; bin < bins; ++bin) {
    mean[bin] = sum_[bin] / count;
    // For sum 4, squares 10 and n = 2 this is 10 / 1 - 2 / 1 * 2 * 2 = 2.
    if (n > 1) variances[bin] = squares_[bin] / (count - 1.0) - count / (count - 1.0) * mean[bin] * mean[bin];
  }
}

}  // namespace tavri::ms
