#pragma once

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Two lists of stored objects as one.
class JoinStorageObjectLists : public PipelineItem {
public:
  /// Registers both lists, mandatory, unnamed.
  JoinStorageObjectLists();

  /// Reports "Joining object lists"; pushes the first list followed by the second, repeated
  /// objects kept, and reports finished.
  void execute(Callback& callback) override;

  InputPort<std::vector<std::shared_ptr<StorageObject>>> firstInput_;
  InputPort<std::vector<std::shared_ptr<StorageObject>>> secondInput_;
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> joinedOutput_;
};

}  // namespace tavri::ms::pipeline
