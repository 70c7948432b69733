/*
 * Keeps its own copies of the constants and coefficients and passes the scaling to the base class,
 * without comparing their sizes.
 */
#include "tavri/math/classification/LDAModel.h"

namespace tavri::math::classification {

LDAModel::LDAModel(const boost::numeric::ublas::vector<double>& constants,
                   const boost::numeric::ublas::matrix<double>& coefficients,
                   std::shared_ptr<scaling::IScaling> scaling)
    : AbstractClassificationModel(std::move(scaling)), constants_(constants), coefficients_(coefficients) {}

}  // namespace tavri::math::classification
