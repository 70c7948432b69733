#pragma once

#include <boost/numeric/interval/detail/interval_prototype.hpp>  // names Interval; its users include <boost/numeric/interval.hpp>

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

/// A stored list of m/z intervals, and the interval types every m/z range kind shares.
class MzRange : public StorageObject {
public:
  /// Closed m/z interval [lower, upper]. Boost's default policies: creating one with
  /// lower > upper or a NaN bound throws std::runtime_error
  /// "boost::interval: empty interval created"; its width is rounded upwards.
  using Interval = boost::numeric::interval<double>;
  /// Ordered list of intervals.
  using Range = std::vector<Interval>;

  MzRange(const std::shared_ptr<IStorage>& storage, const std::string& id);

  /// The intervals: as stored for a plain range, worked out from positions for the others.
  virtual Range getIntervals() const;
};

using MzRangePtr = std::shared_ptr<MzRange>;

}  // namespace tavri::ms
