#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/SampleMatrix.h"

namespace tavri::math::scaling {

/// Maps every sample x to (x - offset) / quotient, element by element, with one offset and
/// one quotient per feature.
class IScaling {
public:
  virtual ~IScaling() = default;
  /// Scales one sample in place.
  virtual void scale(boost::numeric::ublas::vector<double>& sample) const = 0;
  /// Scales every column in place.
  virtual void scale(SampleMatrix& samples) const = 0;
  /// False when the scaling cannot be derived from per-feature mean and variance.
  virtual bool setFromMeanAndVariance(const boost::numeric::ublas::vector<double>& mean,
                                      const boost::numeric::ublas::vector<double>& variance) = 0;
  /// Derives offset and quotient from the columns; does nothing for fewer than two columns.
  virtual void fit(const SampleMatrix& samples) = 0;
  virtual boost::numeric::ublas::vector<double> getOffset() const = 0;
  virtual boost::numeric::ublas::vector<double> getQuotient() const = 0;
  virtual void setOffset(const boost::numeric::ublas::vector<double>& offset) = 0;
  /// Every element exactly 0 becomes 1: a feature without spread is only shifted.
  virtual void setQuotient(const boost::numeric::ublas::vector<double>& quotient) = 0;
};

}  // namespace tavri::math::scaling
