#pragma once

#include <boost/numeric/interval.hpp>  // for Interval
#include <vector>

namespace tavri::ms {

/// A list of m/z intervals. Here only its value types; the stored object builds on them.
class MzRange {
public:
  /// Closed m/z interval [lower, upper]. Boost's default policies: creating one with
  /// lower > upper or a NaN bound throws std::runtime_error
  /// "boost::interval: empty interval created"; its width is rounded upwards.
  using Interval = boost::numeric::interval<double>;
  /// Ordered list of intervals.
  using Range = std::vector<Interval>;
};

}  // namespace tavri::ms
