#pragma once

#include <cstddef>

#include "tavri/math/filtering/IVectorFilter.h"

namespace tavri::math::filtering {

/// Moving median absolute deviation around the moving median: the noise level of a signal.
/// No scale factor is applied.
class MadFilter : public IVectorFilter {
public:
  explicit MadFilter(std::size_t window);

  /// The window is shortened to the signal and is at least 2 entries; positions outside the
  /// signal contribute a deviation of 0.
  void apply(boost::numeric::ublas::vector<double>& signal) override;

private:
  std::size_t window_;
};

}  // namespace tavri::math::filtering
