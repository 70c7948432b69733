/*
 * Combines stored statistics and single spectra into one mean, variance and maximum per bin
 * without reading again the spectra behind the stored statistics. The caller owns the three
 * running vectors, feeds them through addPooledPart and addPooledSpectrum in any order and counts
 * the spectra itself. finishPooling then overwrites the two sums with the results, so nothing can
 * be added afterwards; the skyline needs no such step.
 */
#include "tavri/ms/algorithms/meanSpectrumPooling.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"

namespace tavri::ms::algorithms {

namespace {

void meanSpectrumPoolingCheck(std::size_t bins, const boost::numeric::ublas::vector<double>& sum,
                              const boost::numeric::ublas::vector<double>& squares,
                              const boost::numeric::ublas::vector<double>& skyline) {
  if (bins != sum.size() || bins != squares.size() || bins != skyline.size()) {
    throw InvalidParameterException("A spectrum of " + std::to_string(bins) + " bins cannot be pooled with " +
                                    std::to_string(sum.size()) + " bins.");
  }
}

}  // namespace

void addPooledPart(const MeanSpectrumData& part, boost::numeric::ublas::vector<double>& sum,
                   boost::numeric::ublas::vector<double>& squares, boost::numeric::ublas::vector<double>& skyline) {
  // Checked before anything is added, so a mismatch leaves the running sums as they were.
  meanSpectrumPoolingCheck(part.size(), sum, squares, skyline);
  const std::uint64_t count = part.getCount();
  const auto n = static_cast<double>(count);
  const auto& mean = part.getIntensities();
  const auto& variance = part.getVariances();
  const auto& maximum = part.getSkyline();
  for (std::size_t i = 0; i < sum.size(); ++i) {
    sum(i) += n * mean(i);
    // The part's sum of squares; for a single spectrum that is its squared mean, whatever
    // variance is stored for it.
    if (count > 0) {
      // Spectra with the values 1 and 3 have mean 2 and variance 2, so this adds 1 × 2 + 2 × 4 =
      // 10, which is 1 + 9. With a count of 0 the factor n - 1 would be -1 and subtract a
      // variance.
      squares(i) += (n - 1.0) * variance(i) + n * mean(i) * mean(i);
    }
    skyline(i) = std::max(skyline(i), maximum(i));
  }
}

void addPooledSpectrum(const float* intensities, std::size_t bins, double factor,
                       boost::numeric::ublas::vector<double>& sum, boost::numeric::ublas::vector<double>& squares,
                       boost::numeric::ublas::vector<double>& skyline) {
  meanSpectrumPoolingCheck(bins, sum, squares, skyline);
  // 0 / 0 would turn the whole pooled mean into NaN.
  if (factor == 0.0) {
    // The spectrum still belongs in the count given to finishPooling, where it lowers the mean.
    return;
  }
  for (std::size_t i = 0; i < bins; ++i) {
    const double value = static_cast<double>(intensities[i]) / factor;
    sum(i) += value;
    squares(i) += value * value;
    skyline(i) = std::max(skyline(i), value);
  }
}

std::shared_ptr<MeanSpectrumData> storedMeanSpectrumData(const MeanSpectrum& meanSpectrum, std::uint64_t count) {
  const auto toVector = [](const std::vector<double>& values) {
    boost::numeric::ublas::vector<double> out(values.size());
    std::copy(values.begin(), values.end(), out.begin());
    return out;
  };
  return std::make_shared<MeanSpectrumData>(toVector(meanSpectrum.getIntensities()),
                                            toVector(meanSpectrum.getVariances()),
                                            toVector(meanSpectrum.getSkyline()), count);
}

void finishPooling(std::uint64_t count, boost::numeric::ublas::vector<double>& sum,
                   boost::numeric::ublas::vector<double>& squares) {
  if (sum.size() != squares.size()) {
    throw InvalidParameterException("Pooled sums of " + std::to_string(sum.size()) + " and " +
                                    std::to_string(squares.size()) + " bins do not belong together.");
  }
  if (count == 0) {
    std::fill(sum.begin(), sum.end(), 0.0);
    std::fill(squares.begin(), squares.end(), 0.0);
    return;
  }
  const auto n = static_cast<double>(count);
  // The loop below reads sum as the mean, so the division comes first. Sums of 4 and 10 over 2
  // spectra give mean 2 and variance 10 / 1 - 2 × 4 = 2.
  sum /= n;
  if (count == 1) {
    std::fill(squares.begin(), squares.end(), 0.0);
    return;
  }
  for (std::size_t i = 0; i < sum.size(); ++i) {
    squares(i) = squares(i) / (n - 1.0) - (n / (n - 1.0)) * sum(i) * sum(i);
  }
}

}  // namespace tavri::ms::algorithms
