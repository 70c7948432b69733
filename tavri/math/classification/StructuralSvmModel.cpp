/*
 * Stores copies of the weights and parameters unchecked; StructuralSvmClassifier checks that they
 * fit together when it classifies a sample.
 */
#include "tavri/math/classification/StructuralSvmModel.h"

namespace tavri::math::classification {

StructuralSvmModel::StructuralSvmModel(const boost::numeric::ublas::vector<double>& weights,
                                       const std::vector<double>& parameters)
    : weights_(weights), parameters_(parameters) {}

}  // namespace tavri::math::classification
