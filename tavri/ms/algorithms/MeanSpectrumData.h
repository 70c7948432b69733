#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the statistics

#include <cstdint>
#include <memory>

namespace tavri::ms::algorithms {

/// Per-bin statistics over a number of spectra: mean, sample variance (divisor count - 1)
/// and maximum. Immutable.
class MeanSpectrumData {
public:
  /// The three vectors must have one length (assertion failure otherwise).
  MeanSpectrumData(const boost::numeric::ublas::vector<double>& ints,
                   const boost::numeric::ublas::vector<double>& variance,
                   const boost::numeric::ublas::vector<double>& skyline, std::uint64_t count);

  const boost::numeric::ublas::vector<double>& getIntensities() const { return intensities_; }
  const boost::numeric::ublas::vector<double>& getVariances() const { return variances_; }
  const boost::numeric::ublas::vector<double>& getSkyline() const { return skyline_; }
  /// The number of bins.
  std::size_t size() const { return intensities_.size(); }
  /// The number of spectra the statistics stand for.
  std::uint64_t getCount() const { return count_; }

private:
  boost::numeric::ublas::vector<double> intensities_;
  boost::numeric::ublas::vector<double> variances_;
  boost::numeric::ublas::vector<double> skyline_;
  std::uint64_t count_;
};

using MeanSpectrumDataPtr = std::shared_ptr<MeanSpectrumData>;

}  // namespace tavri::ms::algorithms
