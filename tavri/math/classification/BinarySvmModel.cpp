/*
 * Copies the coefficients and basis vectors, so the model does not depend on the caller's arrays;
 * the base is default-constructed, hence the empty scaling.
 */
#include "tavri/math/classification/BinarySvmModel.h"

namespace tavri::math::classification {

BinarySvmModel::BinarySvmModel(const boost::numeric::ublas::vector<double>& alphas,
                               const boost::numeric::ublas::matrix<double>& basisVectors, double beta,
                               double gamma, std::uint64_t group)
    : alphas_(alphas), basisVectors_(basisVectors), beta_(beta), gamma_(gamma), group_(group) {}

}  // namespace tavri::math::classification
