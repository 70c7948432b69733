#include "tavri/ms/pipeline/ObservationsIterator.h"

#include <algorithm>
#include <utility>

namespace tavri::ms::pipeline {

ObservationsIterator::ObservationsIterator(math::SampleMatrix observations) {
  // Swapped: a Boost.uBLAS matrix copies on a move unless built with move support.
  auto owned = std::make_shared<math::SampleMatrix>();
  owned->swap(observations);
  observations_ = std::move(owned);
  load();
}

bool ObservationsIterator::next() {
  ++index_;
  load();
  return index_ < count();
}

std::unique_ptr<AbstractSpectraIterator> ObservationsIterator::clone() const {
  return std::unique_ptr<AbstractSpectraIterator>(new ObservationsIterator(*this));
}

void ObservationsIterator::load() {
  if (index_ < count()) {
    // Column-major: the observation is one contiguous run, copied into the kept vector.
    const std::size_t features = observations_->size1();
    current_.resize(features, false);
    const auto begin = observations_->data().begin() + index_ * features;
    std::copy(begin, begin + features, current_.begin());
  } else {
    current_.resize(0, false);
  }
}

}  // namespace tavri::ms::pipeline
