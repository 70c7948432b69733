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
  /// Writes the current spectrum to `destination`, which has room for `capacity` values, when it
  /// fits, and returns its length (0 once the sequence is exhausted); nothing is written when
  /// it does not fit. The values of currentSpectrum, which an iterator that computes its
  /// spectra may write straight there instead of building the spectrum first.
  virtual std::size_t writeCurrentSpectrum(double* destination, std::size_t capacity) const;
  /// 0 for the first spectrum, one more after every next (also past the end).
  virtual std::size_t currentIndex() const = 0;
  /// Moves to the following spectrum; false when there is none.
  virtual bool next() = 0;
  virtual std::size_t count() const = 0;
  /// An independent copy at the same position.
  virtual std::unique_ptr<AbstractSpectraIterator> clone() const = 0;
  /// An independent copy at position `index` (at most count) that got there without reading
  /// the spectra before it and that may be used on another thread than this iterator, so that
  /// the parts of a long sequence can be read at once; null where the iterator cannot give
  /// one (the default).
  virtual std::unique_ptr<AbstractSpectraIterator> cloneAt(std::size_t index) const;

protected:
  AbstractSpectraIterator(const AbstractSpectraIterator&) = default;
  AbstractSpectraIterator& operator=(const AbstractSpectraIterator&) = default;
};

}  // namespace tavri::ms::pipeline
