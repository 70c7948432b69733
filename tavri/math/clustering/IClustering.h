#pragma once

#include <memory>

#include "tavri/Callback.h"
#include "tavri/math/clustering/IClusterable.h"
#include "tavri/math/metrics/IMetric.h"

namespace tavri::math::clustering {

/// A clustering algorithm. run leaves its result in the object; a cancelled run leaves a
/// partial result and sends no finished report.
class IClustering {
public:
  /// A null callback means reports go nowhere.
  IClustering(std::shared_ptr<metrics::IMetric> metric, Callback* callback);
  virtual ~IClustering() = default;

  virtual void run(IClusterable& data) = 0;

  /// Replaces the callback (not owned); null means reports go nowhere.
  void setCallback(Callback* callback);

protected:
  /// Refuses empty data and items of different lengths, which the algorithms cannot handle.
  static void checkItems(IClusterable& data);

  std::shared_ptr<metrics::IMetric> metric_;
  Callback* callback_;
};

}  // namespace tavri::math::clustering
