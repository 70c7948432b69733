#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/Quantity.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/tools/ITool.h"

namespace tavri::ms {
class AbstractRegion;
class Normalization;
class Registration;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Rates every bin of the mass axis by the spatial structure of its ion image, so that m/z
/// values whose images show shapes stand out from noise. A bin's image is taken over a window
/// of the interval width around it, on every measurement raster of the regions' spots; the
/// bin's value is the largest structure value (math::morphology::StructureValue) of its
/// images. The values are stored as a ThresholdMzRange on the project's mass axis whose
/// threshold is a tenth of the largest value.
class ToolStructureDetection : public ITool {
public:
  /// Interval processing mode MEAN averages the window's bins; any other mode takes the
  /// maximum of 0 and the window's values per spot.
  ToolStructureDetection(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                         std::shared_ptr<Normalization> normalization,
                         std::vector<std::shared_ptr<AbstractRegion>> regions,
                         std::shared_ptr<Registration> registration, Quantity intervalWidth,
                         pipeline::IntervalProcessingMode intervalProcessingMode, std::string name);
  ~ToolStructureDetection() override;

  /// The threshold levels of the structure measure; 20 unless set.
  void setLevels(std::uint64_t levels) { levels_ = levels; }

  /// Steps 0 to 3 of 3. Refuses before reading any spectrum, in this order: "No valid
  /// SpectraGroup", "No spots" (no regions), "levels must be at least 2", "No valid
  /// registration". Ion images are read in sequence, in requests of at most 16 to 128 bins
  /// (as many as keep one request of all spots below 2^30 bytes), the next part of the
  /// mass axis while the bins of the current one are measured in parallel on all threads.
  /// A cancellation stops the work and stores nothing.
  bool run(Callback& callback) override;

private:
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<Normalization> normalization_;
  std::vector<std::shared_ptr<AbstractRegion>> regions_;
  std::shared_ptr<Registration> registration_;
  Quantity intervalWidth_;
  pipeline::IntervalProcessingMode intervalProcessingMode_;
  std::uint64_t levels_ = 20;
};

}  // namespace tavri::ms::tools
