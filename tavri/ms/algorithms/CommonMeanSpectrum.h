#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the running sums

#include <cstddef>
#include <memory>
#include <vector>

#include "tavri/ms/algorithms/MeanSpectrumData.h"

namespace tavri::ms::algorithms {

/// Pools the mean spectra of several sets of spectra into the mean spectrum of all of them:
/// exact mean and sample variance over all spectra, maximum of the maxima.
class CommonMeanSpectrum {
public:
  /// length: the number of bins of every part.
  explicit CommonMeanSpectrum(std::size_t length);

  /// Assertion failures for a null part ("Object data is null.") and for a part of another
  /// length ("Input data has not expected size: (<size> != <length>)").
  void add(const std::shared_ptr<MeanSpectrumData>& data);
  /// The pooled statistics of the parts added so far, counting the spectra of every part.
  /// std::runtime_error "There is no mean spectrum data provided." without parts.
  std::shared_ptr<MeanSpectrumData> calculate();

private:
  // Running sums of the parts: count × mean, sum of squares, maximum.
  boost::numeric::ublas::vector<double> intensities_;
  boost::numeric::ublas::vector<double> variances_;
  boost::numeric::ublas::vector<double> skyline_;
  std::vector<std::shared_ptr<MeanSpectrumData>> data_;
};

using CommonMeanSpectrumPtr = std::shared_ptr<CommonMeanSpectrum>;

}  // namespace tavri::ms::algorithms
