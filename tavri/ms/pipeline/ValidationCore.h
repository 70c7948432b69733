#pragma once

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class AbstractRegion;
class Labels;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Compares stored labels with the known classes of validation regions: group k of the
/// validation set holds the regions of class k.
class ValidationCore : public PipelineItem {
 public:
  /// Registers the labels and the validation set, mandatory and unnamed.
  ValidationCore();

  /// Reports "Running validation"; counts every spot of every region (once per region that
  /// holds it) as tested and, when its label is its group's index, as correct; reports
  /// "Validation results", "Tested: n Spectra", "Correctly classified: m Spectra" and
  /// "Accuracy: a%" (six decimals) as step 2 of 2, pushes correct and tested and reports
  /// finished. Regions without spots leave nothing to compare: the error "The validation
  /// regions contain no spectra", nothing pushed.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<Labels>> labelsInput_;
  InputPort<std::vector<std::vector<std::shared_ptr<AbstractRegion>>>> validationSetInput_;
  OutputPort<unsigned long long> testedOutput_;
  OutputPort<unsigned long long> correctOutput_;
};

}  // namespace tavri::ms::pipeline
