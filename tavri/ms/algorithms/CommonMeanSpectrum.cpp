/*
 * Pools the mean spectra of several parts into one. add() only checks and keeps the parts;
 * calculate() runs over them, accumulates into the three member vectors with addPooledPart() and
 * turns the sums into statistics with finishPooling(). The parts are shared, not copied, so a
 * change made to one after add() shows in the next calculate().
 */
#include "tavri/ms/algorithms/CommonMeanSpectrum.h"

#include <cstdint>
#include <stdexcept>

#include "tavri/Assert.h"
#include "tavri/ms/algorithms/meanSpectrumPooling.h"

namespace tavri::ms::algorithms {

CommonMeanSpectrum::CommonMeanSpectrum(std::size_t length)
    : intensities_(boost::numeric::ublas::zero_vector<double>(length)),
      variances_(boost::numeric::ublas::zero_vector<double>(length)),
      skyline_(boost::numeric::ublas::zero_vector<double>(length)) {}

void CommonMeanSpectrum::add(const std::shared_ptr<MeanSpectrumData>& data) {
  TAVRI_ASSERT_NOT_NULL(data);
  TAVRI_ASSERT(data->size() == intensities_.size(),
               "Input data has not expected size: (" << data->size() << " != " << intensities_.size() << ")");
  data_.push_back(data);
}

std::shared_ptr<MeanSpectrumData> CommonMeanSpectrum::calculate() {
  if (data_.empty()) {
    throw std::runtime_error("There is no mean spectrum data provided.");
  }
  // Start from empty sums, so that a second call gives the same result.
  const std::size_t length = intensities_.size();
  intensities_ = boost::numeric::ublas::zero_vector<double>(length);
  variances_ = boost::numeric::ublas::zero_vector<double>(length);
  skyline_ = boost::numeric::ublas::zero_vector<double>(length);
  std::uint64_t count = 0;
  for (const auto& part : data_) {
    addPooledPart(*part, intensities_, variances_, skyline_);
    count += part->getCount();
  }
  // Runs once, after the last part, because it needs the total count. The skyline is left out
  // since a maximum needs no scaling.
  finishPooling(count, intensities_, variances_);
  return std::make_shared<MeanSpectrumData>(intensities_, variances_, skyline_, count);
}

}  // namespace tavri::ms::algorithms
