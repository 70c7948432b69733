#pragma once

#include <cstdint>
#include <vector>

#include "tavri/math/classification/BinarySvmModel.h"

namespace tavri::math::classification {

/// One-group-against-the-rest ensemble: one binary model per group that occurred in training.
class SvmModel : public AbstractClassificationModel {
public:
  SvmModel() = default;
  /// groups ascending; binaryModels parallel to them.
  SvmModel(const std::vector<std::uint64_t>& groups, const std::vector<BinarySvmModel>& binaryModels,
           std::shared_ptr<scaling::IScaling> scaling);

  void addBinaryModel(const BinarySvmModel& model) { binaryModels_.push_back(model); }
  std::size_t getNumberOfBinaryModels() const { return binaryModels_.size(); }
  /// Throws std::out_of_range for an index past the end.
  const BinarySvmModel& getBinaryModel(std::size_t index) const { return binaryModels_.at(index); }
  const std::vector<BinarySvmModel>& getBinaryModels() const { return binaryModels_; }

  std::size_t getNumberOfGroups() const { return groups_.size(); }
  const std::vector<std::uint64_t>& getGroups() const { return groups_; }
  void setGroups(const std::vector<std::uint64_t>& groups) { groups_ = groups; }

private:
  std::vector<std::uint64_t> groups_;
  std::vector<BinarySvmModel> binaryModels_;
};

}  // namespace tavri::math::classification
