#pragma once

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Writes a meta information onto stored objects.
class MetaInformationTagger : public PipelineItem {
public:
  /// Registers the meta information, then the objects; both mandatory, unnamed.
  MetaInformationTagger();

  /// Reports "Tagging MetaInformation", writes every key of the meta information onto every
  /// object (their other keys stay) and reports finished.
  void execute(Callback& callback) override;

  InputPort<std::vector<std::shared_ptr<StorageObject>>> objectsInput_;
  InputPort<MetaInformation> metaInformationInput_;
};

}  // namespace tavri::ms::pipeline
