#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/tasks/Task.h"

namespace tavri::ms {
class AbstractRegion;
class IStorage;
class Normalization;
}  // namespace tavri::ms

/// Calculates the missing mean spectra of a region in the background: on a snapshot of its
/// project, so the GUI goes on meanwhile, then copies into the project every mean spectrum the
/// project still lacks. Reports finished only when nothing failed and nobody cancelled.
class MeanSpectrumTask : public Task {
public:
  /// std::invalid_argument when the region is none or its project is gone.
  explicit MeanSpectrumTask(const std::shared_ptr<tavri::ms::AbstractRegion>& region);
  ~MeanSpectrumTask() override;

  /// Lets go of the project and its snapshot when it ends, however it ends: whoever still
  /// keeps the task keeps no project open.
  void run() override;
  /// The region's id, the same in the snapshot as in the project.
  std::string getRegionId() const;

private:
  void calculate();
  void copyMeanSpectra(const std::shared_ptr<tavri::ms::AbstractRegion>& region,
                       const std::vector<std::shared_ptr<tavri::ms::Normalization>>& normalizations);
  void release();

  const std::string regionId_;

  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::IStorage> snapshot_;
  std::shared_ptr<tavri::ms::AbstractRegion> region_;
};
