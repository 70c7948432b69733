#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tavri/math/clustering/MergeList.h"
#include "tavri/ms/SpatialStorageObject.h"
#include "tavri/ms/SpotList.h"

namespace tavri::ms {

/// The result of a segmentation: one class number (label) per spot. Callers load before they
/// ask for labels.
class Labels : public SpatialStorageObject {
public:
  /// The label of a spot that is not labelled.
  static constexpr std::uint64_t kNoLabel = std::numeric_limits<std::uint64_t>::max();

  Labels(const std::shared_ptr<IStorage>& storage, const std::string& id);

  /// Reads spots and labels from the storage, on every call.
  virtual void load();
  /// The label at the spot's position in the spot list; kNoLabel for a spot that is not
  /// labelled or whose position lies beyond the labels.
  std::uint64_t getLabel(std::uint64_t spot) const;
  /// The distinct labels.
  std::set<std::uint64_t> getLabelSet() const;
  /// The merge list kept with the labels; empty for labels stored without one.
  math::clustering::MergeList getMergeList() const;

protected:
  /// Reads the spot list and indexes it.
  void loadSpots();

  std::vector<std::uint64_t> labels_;
  SpotList spots_;
  std::map<std::uint64_t, std::size_t> spotIndex_;
};

using LabelsPtr = std::shared_ptr<Labels>;

}  // namespace tavri::ms
