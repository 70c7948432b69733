#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class IStorage;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// The property index of every spot for folds by property: the position of the attribute's
/// value region that holds the spot, all bits set for a spot without value.
class SpotProperties : public PipelineItem {
public:
  /// Registers the storage and the property (an attribute region's id), mandatory, unnamed.
  SpotProperties();

  /// Reports "Collecting spot properties" and pushes a vector indexed by spot index, as long as
  /// the largest spot with a value plus one. Fewer than two values (or no attribute with that
  /// id) and values sharing a spot are errors: nothing is pushed and finished is not reported.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<IStorage>> storageInput_;
  InputPort<std::string> propertyInput_;
  OutputPort<std::vector<unsigned long long>> propertiesOutput_;
};

}  // namespace tavri::ms::pipeline
