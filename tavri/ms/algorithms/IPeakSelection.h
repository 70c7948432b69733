#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstdint>
#include <set>

#include "tavri/Callback.h"

namespace tavri::ms::algorithms {

/// Picks the bins of a spectrum (usually a mean spectrum) where peaks lie. Implementations
/// hold only their settings.
class IPeakSelection {
public:
  virtual ~IPeakSelection() = default;

  /// The peak bins, ascending.
  virtual std::set<std::uint64_t> selectPeaks(const boost::numeric::ublas::vector<double>& intensities,
                                              Callback& callback) = 0;
};

}  // namespace tavri::ms::algorithms
