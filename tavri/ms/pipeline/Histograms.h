#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class SpectraGroup;
class ThresholdMzRange;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Marks the bins where the peaks of peak-list spectra occur often: counts, bin by bin, in
/// how many spectra of the spots the bin is not zero, and stores the counts as a threshold
/// m/z range whose threshold is one percent of the spots (at least 1).
class Histograms : public PipelineItem {
public:
  /// Registers the three inputs, all mandatory: "Spot list", "Spectra group", "Save name".
  Histograms();

  /// Reports "Building histogram" and progress every 16 spots; when cancelled it stores and
  /// pushes nothing. Stores the range (meta value "DataDescription" "Count", threshold mode 1)
  /// in the spectra group's project, then pushes the list of created objects and the range.
  void execute(Callback& callback) override;

  InputPort<SpotList> spotListInput_;
  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupInput_;
  InputPort<std::string> saveNameInput_;
  OutputPort<std::shared_ptr<ThresholdMzRange>> rangeOutput_;
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> createdObjectsOutput_;
};

}  // namespace tavri::ms::pipeline
