#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

/// A list of m/z positions: the project's global mass axis (one m/z per bin), or the
/// positions that peak lists and threshold ranges index into.
class SamplePositions : public StorageObject {
public:
  SamplePositions(const std::shared_ptr<IStorage>& storage, const std::string& id);

  /// Fills the vector with the m/z values.
  void getPositions(std::vector<double>& positions) const;
};

using SamplePositionsPtr = std::shared_ptr<SamplePositions>;

}  // namespace tavri::ms
