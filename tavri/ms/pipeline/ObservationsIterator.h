#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the spectrum type

#include <cstddef>
#include <memory>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/SampleMatrix.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"

namespace tavri::ms::pipeline {

/// The columns (observations) of an observation matrix, one after the other. The iterator owns
/// the matrix; its clones share it, since none of them changes it.
class ObservationsIterator : public AbstractSpectraIterator {
public:
  explicit ObservationsIterator(math::SampleMatrix observations);

  /// The column, copied out when it is first asked for.
  const boost::numeric::ublas::vector<double>& currentSpectrum() const override;
  /// Copies the column straight from the matrix.
  std::size_t writeCurrentSpectrum(double* destination, std::size_t capacity) const override;
  std::size_t currentIndex() const override { return index_; }
  bool next() override;
  std::size_t count() const override { return observations_->size2(); }
  std::unique_ptr<AbstractSpectraIterator> clone() const override;
  /// Shares the matrix, which no thread changes.
  std::unique_ptr<AbstractSpectraIterator> cloneAt(std::size_t index) const override;

private:
  ObservationsIterator(const ObservationsIterator&) = default;

  std::shared_ptr<const math::SampleMatrix> observations_;
  mutable boost::numeric::ublas::vector<double> current_;
  mutable bool loaded_ = false;
  std::size_t index_ = 0;
};

}  // namespace tavri::ms::pipeline
