#pragma once

#include <cstdint>

#include <boost/numeric/ublas/matrix.hpp>  // for the basis vectors
#include <boost/numeric/ublas/vector.hpp>  // for the alphas

#include "tavri/math/classification/AbstractClassificationModel.h"

namespace tavri::math::classification {

/// One radial-basis decision function that separates one group from all others:
/// f(x) = sum_i alphas[i] * exp(-gamma * |x - basis_i|^2) - beta. Its scaling stays empty.
class BinarySvmModel : public AbstractClassificationModel {
public:
  /// basisVectors: one row per basis vector, as many rows as alphas.
  BinarySvmModel(const boost::numeric::ublas::vector<double>& alphas,
                 const boost::numeric::ublas::matrix<double>& basisVectors, double beta, double gamma,
                 std::uint64_t group);

  const boost::numeric::ublas::vector<double>& getAlphas() const { return alphas_; }
  const boost::numeric::ublas::matrix<double>& getBasisVectors() const { return basisVectors_; }
  double getBeta() const { return beta_; }
  double getGamma() const { return gamma_; }
  std::uint64_t getGroup() const { return group_; }

private:
  boost::numeric::ublas::vector<double> alphas_;
  boost::numeric::ublas::matrix<double> basisVectors_;
  double beta_;
  double gamma_;
  std::uint64_t group_;
};

}  // namespace tavri::math::classification
