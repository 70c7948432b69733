#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/Quantity.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"
#include "tavri/ms/tools/ITool.h"

namespace tavri::ms::tools {

/// Segments regions without a prior choice of m/z intervals: finds peaks in every 16th spectrum
/// of the regions, aligns them on the mean spectrum of the whole data set and segments the
/// regions' spots on the aligned peaks with bisecting k-means under the correlation distance.
/// Stores name + "-Peaks", name + "-Aligned-Peaks" and name + "-Segmentation Map".
class PipelineSegmentation : public ITool {
public:
  /// The split flag is handed to the normalisation of the aligned intervals.
  PipelineSegmentation(std::shared_ptr<IStorage> storage, std::shared_ptr<Normalization> normalization,
                       std::vector<std::shared_ptr<AbstractRegion>> regions, std::string name, Quantity intervalWidth,
                       std::int32_t splitOverlappingIntervals, pipeline::IntervalProcessingMode intervalProcessingMode,
                       pipeline::SmoothingStrength smoothingStrength);

  /// Steps 0 to 17: peak finding from 0, alignment from 4, segmentation from 6. An empty
  /// region list is refused before anything is stored; after a later failure or a cancel the
  /// results stored so far stay in the project but are not listed as created.
  bool run(Callback& callback) override;

private:
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<Normalization> normalization_;
  std::vector<std::shared_ptr<AbstractRegion>> regions_;
  Quantity intervalWidth_;
  std::int32_t splitOverlappingIntervals_;
  pipeline::IntervalProcessingMode intervalProcessingMode_;
  pipeline::SmoothingStrength smoothingStrength_;
};

}  // namespace tavri::ms::tools
