#pragma once

#include <boost/numeric/ublas/matrix.hpp>  // for the coefficient matrix
#include <boost/numeric/ublas/vector.hpp>  // for the constants

#include "tavri/math/classification/AbstractClassificationModel.h"

namespace tavri::math::classification {

/// A trained linear discriminant: the score of group k for a scaled sample s is
/// coefficients_ row k · s + constants_[k].
class LDAModel : public AbstractClassificationModel {
public:
  LDAModel() = default;
  /// constants: one per group; coefficients: one row per group, one column per feature.
  LDAModel(const boost::numeric::ublas::vector<double>& constants,
           const boost::numeric::ublas::matrix<double>& coefficients, std::shared_ptr<scaling::IScaling> scaling);

  const boost::numeric::ublas::vector<double>& getConstants() const { return constants_; }
  const boost::numeric::ublas::matrix<double>& getCoefficients() const { return coefficients_; }

private:
  boost::numeric::ublas::vector<double> constants_;
  boost::numeric::ublas::matrix<double> coefficients_;
};

}  // namespace tavri::math::classification
