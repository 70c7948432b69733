#pragma once

#include <vector>

#include <boost/numeric/ublas/vector.hpp>  // for the weights

#include "tavri/math/classification/AbstractClassificationModel.h"

namespace tavri::math::classification {

/// Linear multi-group model: weights_ holds one block of d weights per group (block k is
/// elements k*d .. k*d+d-1); parameters_ is (number of groups, number of features).
class StructuralSvmModel : public AbstractClassificationModel {
public:
  StructuralSvmModel() = default;
  StructuralSvmModel(const boost::numeric::ublas::vector<double>& weights, const std::vector<double>& parameters);

  const boost::numeric::ublas::vector<double>& getWeights() const { return weights_; }
  const std::vector<double>& getParameters() const { return parameters_; }

private:
  boost::numeric::ublas::vector<double> weights_;
  std::vector<double> parameters_;
};

}  // namespace tavri::math::classification
