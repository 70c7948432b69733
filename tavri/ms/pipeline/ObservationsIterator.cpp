/*
 * Steps through the columns of a shared matrix by index alone. next() loads nothing:
 * currentSpectrum() fills a cache on first use at a position, while writeCurrentSpectrum() copies
 * to the caller's buffer and leaves the cache flag as it is.
 */
#include "tavri/ms/pipeline/ObservationsIterator.h"

#include <algorithm>
#include <utility>

namespace tavri::ms::pipeline {

ObservationsIterator::ObservationsIterator(math::SampleMatrix observations) {
  // Swapped: a Boost.uBLAS matrix copies on a move unless built with move support.
  auto owned = std::make_shared<math::SampleMatrix>();
  owned->swap(observations);
  observations_ = std::move(owned);
}

const boost::numeric::ublas::vector<double>& ObservationsIterator::currentSpectrum() const {
  if (!loaded_) {
    // Past the last column the spectrum becomes empty. Old values need not survive the resize, as
    // the whole column is written next.
    current_.resize(index_ < count() ? observations_->size1() : 0, false);
    writeCurrentSpectrum(current_.data().begin(), current_.size());
    loaded_ = true;
  }
  return current_;
}

std::size_t ObservationsIterator::writeCurrentSpectrum(double* destination, std::size_t capacity) const {
  if (index_ >= count()) return 0;
  // Column-major: the observation is one contiguous run.
  const std::size_t features = observations_->size1();
  // A buffer that is too small stays untouched, but the needed length is still returned. With 3
  // features, index 2 starts at value 6.
  if (features <= capacity) {
    const auto begin = observations_->data().begin() + index_ * features;
    std::copy(begin, begin + features, destination);
  }
  return features;
}

bool ObservationsIterator::next() {
  ++index_;
  loaded_ = false;
  return index_ < count();
}

std::unique_ptr<AbstractSpectraIterator> ObservationsIterator::clone() const {
  return std::unique_ptr<AbstractSpectraIterator>(new ObservationsIterator(*this));
}

std::unique_ptr<AbstractSpectraIterator> ObservationsIterator::cloneAt(std::size_t index) const {
  std::unique_ptr<ObservationsIterator> copy(new ObservationsIterator(*this));
  // Clamped, so an index beyond the end gives a clone with an empty spectrum.
  copy->index_ = std::min(index, count());
  copy->loaded_ = false;
  return copy;
}

}  // namespace tavri::ms::pipeline
