#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstddef>
#include <memory>

namespace tavri::ms::pipeline {

/// A sequence of spectra handed out one at a time, so that no consumer holds them all. A
/// consumer never advances an iterator it was given but works on its own clone.
class AbstractSpectraIterator {
public:
  AbstractSpectraIterator() = default;
  virtual ~AbstractSpectraIterator() = default;

  /// The spectrum at the current position; empty once the sequence is exhausted.
  virtual const boost::numeric::ublas::vector<double>& currentSpectrum() const = 0;
  /// 0 for the first spectrum, one more after every next (also past the end).
  virtual std::size_t currentIndex() const = 0;
  /// Moves to the following spectrum; false when there is none.
  virtual bool next() = 0;
  virtual std::size_t count() const = 0;
  /// An independent copy at the same position.
  virtual std::unique_ptr<AbstractSpectraIterator> clone() const = 0;

protected:
  AbstractSpectraIterator(const AbstractSpectraIterator&) = default;
  AbstractSpectraIterator& operator=(const AbstractSpectraIterator&) = default;
};

}  // namespace tavri::ms::pipeline
