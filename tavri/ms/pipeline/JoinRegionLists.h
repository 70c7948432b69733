#pragma once

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class AbstractRegion;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// The regions of all groups in one list.
class JoinRegionLists : public PipelineItem {
public:
  /// Registers the groups, mandatory, unnamed.
  JoinRegionLists();

  /// Reports "Joining region lists"; pushes the regions in group order, repeated ones kept, and
  /// reports finished.
  void execute(Callback& callback) override;

  InputPort<std::vector<std::vector<std::shared_ptr<AbstractRegion>>>> groupsInput_;
  OutputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsOutput_;
};

}  // namespace tavri::ms::pipeline
