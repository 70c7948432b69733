#pragma once

#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {

/// The property index of every spot of a list, looked up in a vector indexed by spot index.
class PropIdsCollector : public PipelineItem {
public:
  /// Registers the property vector, then the spots; both mandatory, unnamed.
  PropIdsCollector();

  /// Reports "Collecting propIds"; pushes one index per listed spot (all bits set for a spot
  /// beyond the property vector) and reports finished.
  void execute(Callback& callback) override;

  InputPort<SpotList> spotsInput_;
  InputPort<std::vector<unsigned long long>> propertiesInput_;
  OutputPort<std::vector<unsigned long long>> propertiesOutput_;
};

}  // namespace tavri::ms::pipeline
