#pragma once

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class AbstractRegion;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// The spots of a training set (group i: the regions of class i) with the class of each.
class TrainingSetToSpotList : public PipelineItem {
public:
  /// Registers the training set, mandatory, unnamed.
  TrainingSetToSpotList();

  /// Reports "Collecting spots"; pushes the spots of all regions and, per spot of that list,
  /// its class: the last group that holds it. Then reports finished.
  void execute(Callback& callback) override;

  InputPort<std::vector<std::vector<std::shared_ptr<AbstractRegion>>>> trainingSetInput_;
  OutputPort<SpotList> spotsOutput_;
  OutputPort<std::vector<unsigned long long>> classesOutput_;
};

}  // namespace tavri::ms::pipeline
