#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavri::ms {

/// The running sums of a mean spectrum: per bin the sum, the sum of squares and the largest of
/// the usable scaled intensities of the spots added so far. Usable are normal numbers (not
/// zero, subnormal, infinite or NaN, judged after scaling); a spot counts whatever its values.
/// Sums are taken in the order spots are added, so the same spots in the same order give the
/// same bits wherever they are added.
class MeanSpectrumSums {
public:
  explicit MeanSpectrumSums(std::size_t bins);

  std::size_t size() const { return sum_.size(); }
  /// The first count values of one spot (at most the bins), each scaled by factor.
  void add(const float* values, std::size_t count, double factor);
  /// Bins [firstBin, endBin) of one spot whose values start at bin 0: each bin's sums take the
  /// spots in the order added, whichever range of bins a thread adds.
  void addBins(const float* values, std::size_t firstBin, std::size_t endBin, double factor);
  /// One bin of count spots, spot j's value scaled by factors[j]: the same sums as adding each
  /// spot in turn.
  void addSpots(std::size_t bin, const float* values, std::size_t count, const double* factors);
  /// Bins [firstBin, firstBin + 8) (all inside) of count spots whose values come interleaved,
  /// spot j's eight at values[8 j] to values[8 j + 7]: the same sums as addSpots on each bin.
  void addEightBins(std::size_t firstBin, const float* values, std::size_t count, const double* factors);
  /// The mean spectrum of n spots: its mean, sample variances and largest values, taken as the
  /// sums they stand for.
  void addMeanSpectrum(const std::vector<double>& mean, const std::vector<double>& variances,
                       const std::vector<double>& skyline, std::uint64_t n);
  /// The mean and sample variances over n spots; zeros for no spot, variances of zero for one.
  void finish(std::uint64_t n, std::vector<double>& mean, std::vector<double>& variances) const;
  /// The largest value per bin (0 where none was usable and positive).
  const std::vector<double>& getMaximum() const { return maximum_; }

private:
  std::vector<double> sum_;
  std::vector<double> squares_;
  std::vector<double> maximum_;
};

}  // namespace tavri::ms
