#pragma once

#include "tavri/math/metrics/INorm.h"
#include "tavri/math/metrics/linfNorm.h"

namespace tavri::ms::algorithms {

/// Normalisation factor of a spectrum: the largest absolute intensity.
class MaxNormalization : public math::metrics::INorm {
public:
  double norm(const boost::numeric::ublas::vector<double>& spectrum) const override;

private:
  math::metrics::linfNorm linfNorm_;
};

}  // namespace tavri::ms::algorithms
