#pragma once

#include "tavri/math/metrics/INorm.h"

namespace tavri::ms::algorithms {

/// Normalisation factor of a spectrum: the median of the signed intensities (the mean of the
/// two middle values for an even count); 0 for an empty spectrum.
class MedianNormalization : public math::metrics::INorm {
public:
  double norm(const boost::numeric::ublas::vector<double>& spectrum) const override;
};

}  // namespace tavri::ms::algorithms
