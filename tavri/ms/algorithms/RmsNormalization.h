#pragma once

#include "tavri/math/metrics/INorm.h"
#include "tavri/math/metrics/l2Norm.h"

namespace tavri::ms::algorithms {

/// Normalisation factor of a spectrum: the root mean square of the intensities; 0 for an
/// empty spectrum.
class RmsNormalization : public math::metrics::INorm {
public:
  double norm(const boost::numeric::ublas::vector<double>& spectrum) const override;

private:
  math::metrics::l2Norm l2Norm_;
};

}  // namespace tavri::ms::algorithms
