#pragma once

#include "tavri/math/metrics/INorm.h"
#include "tavri/math/metrics/l1Norm.h"

namespace tavri::ms::algorithms {

/// Normalisation factor of a spectrum: the total ion count, the sum of the absolute intensities.
class TicNormalization : public math::metrics::INorm {
public:
  double norm(const boost::numeric::ublas::vector<double>& spectrum) const override;

private:
  math::metrics::l1Norm l1Norm_;
};

}  // namespace tavri::ms::algorithms
