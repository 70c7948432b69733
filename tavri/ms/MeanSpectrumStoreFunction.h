#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/SpotList.h"

namespace tavri::ms {

class AbstractRegion;
class Normalization;

/// Stores the mean spectra of a calculation with the region, as long as the project still
/// holds the region: one removed meanwhile gets none.
class MeanSpectrumStoreFunction {
public:
  /// The region must outlive the function.
  explicit MeanSpectrumStoreFunction(const AbstractRegion& region) : region_(region) {}

  void operator()(const std::shared_ptr<Normalization>& normalization, const std::vector<double>& mean,
                  const std::vector<double>& variances, const std::vector<double>& skyline, const std::string& name,
                  const SpotList& spots) const;

private:
  const AbstractRegion& region_;
};

}  // namespace tavri::ms
