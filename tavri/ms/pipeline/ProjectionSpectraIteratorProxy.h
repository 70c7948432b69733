#pragma once

#include <boost/numeric/ublas/matrix.hpp>  // for the base vectors
#include <boost/numeric/ublas/vector.hpp>  // for the spectrum type

#include <cstddef>
#include <memory>

#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"

namespace tavri::ms {
class ComponentAnalysis;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Maps every spectrum of a wrapped iterator onto the components of a component analysis:
/// one value per component (the spectrum times the base vectors), after scaling and centring
/// in mode SCALED, as it is in mode UNSCALED; mode NONE passes the spectra unchanged.
class ProjectionSpectraIteratorProxy : public AbstractSpectraIterator {
public:
  enum class Mode { NONE = 0, SCALED = 1, UNSCALED = 2 };

  /// Works on a clone of the wrapped iterator. Modes SCALED and UNSCALED need the component
  /// analysis; any other mode than the three throws "Invalid projection mode" once a spectrum is mapped.
  ProjectionSpectraIteratorProxy(const AbstractSpectraIterator& wrapped, Mode mode,
                                 std::shared_ptr<ms::ComponentAnalysis> componentAnalysis);

  /// Mode NONE hands out the wrapped iterator's spectrum itself, read when it is asked for.
  const boost::numeric::ublas::vector<double>& currentSpectrum() const override;
  std::size_t writeCurrentSpectrum(double* destination, std::size_t capacity) const override;
  std::size_t currentIndex() const override { return wrapped_->currentIndex(); }
  bool next() override;
  std::size_t count() const override { return wrapped_->count(); }
  std::unique_ptr<AbstractSpectraIterator> clone() const override;
  /// Where the wrapped iterator gives one.
  std::unique_ptr<AbstractSpectraIterator> cloneAt(std::size_t index) const override;

private:
  ProjectionSpectraIteratorProxy(const ProjectionSpectraIteratorProxy& other);
  // A copy around another wrapped iterator.
  ProjectionSpectraIteratorProxy(const ProjectionSpectraIteratorProxy& other,
                                 std::unique_ptr<AbstractSpectraIterator> wrapped);
  void compute();

  std::unique_ptr<AbstractSpectraIterator> wrapped_;
  boost::numeric::ublas::vector<double> current_;
  Mode mode_;
  std::shared_ptr<ms::ComponentAnalysis> componentAnalysis_;
  math::scaling::AbstractScaling scaling_;
  // One row per feature, one column per component.
  boost::numeric::ublas::matrix<double> baseVectors_;
  boost::numeric::ublas::vector<double> means_;
};

}  // namespace tavri::ms::pipeline
