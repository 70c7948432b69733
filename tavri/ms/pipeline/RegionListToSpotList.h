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

/// The spots of a list of regions, and whether the regions are disjoint.
class RegionListToSpotList : public PipelineItem {
public:
  /// Registers the regions, mandatory, unnamed.
  RegionListToSpotList();

  /// Reports "Collecting spots"; pushes the union of the regions' spots, then false when two
  /// regions share a spot (true for no regions), and reports finished.
  void execute(Callback& callback) override;

  InputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsInput_;
  OutputPort<SpotList> spotsOutput_;
  OutputPort<bool> disjointOutput_;
};

}  // namespace tavri::ms::pipeline
