#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the spectra

#include <memory>

namespace tavri::ms::algorithms {

/// Removes the slowly varying lower envelope of a spectrum. Each call overwrites the results
/// of the previous one, so an instance serves one thread at a time; a caller that keeps a
/// result copies it.
class IBaselineRemoval {
public:
  virtual ~IBaselineRemoval() = default;

  /// The corrected spectrum, as long as the input; valid until the next call.
  virtual const boost::numeric::ublas::vector<double>& removeBaseline(
      const boost::numeric::ublas::vector<double>& spectrum) = 0;
  /// A new instance with the same settings.
  virtual std::unique_ptr<IBaselineRemoval> clone() const = 0;

  /// The baseline estimated by the last call (see each method for when it is left unchanged).
  const boost::numeric::ublas::vector<double>& getBaseline() const { return baseline_; }

protected:
  boost::numeric::ublas::vector<double> baseline_;
  boost::numeric::ublas::vector<double> corrected_;
};

}  // namespace tavri::ms::algorithms
