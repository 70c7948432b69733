#include "tavri/ms/pipeline/ObservationsIterator.h"

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <utility>

namespace tavri::ms::pipeline {

ObservationsIterator::ObservationsIterator(math::SampleMatrix observations) {
  // Swapped: a Boost.uBLAS matrix copies on a move unless built with move support.
  observations_.swap(observations);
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
    current_ = boost::numeric::ublas::column(observations_, index_);
  } else {
    current_.resize(0, false);
  }
}

}  // namespace tavri::ms::pipeline
