#pragma once

#include <list>
#include <memory>
#include <utility>

#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {

/// An item made of items: runs the items it owns in dataflow order. Composites derive from
/// it, add their items and wire their own ports to theirs in the constructor; their ports,
/// declared after this base, go before the items do.
class Pipeline : public PipelineItem {
public:
  Pipeline() = default;
  ~Pipeline() override;

  /// Creates an item from the arguments, appends it and returns it; the pipeline owns it.
  template <typename T, typename... Args>
  T* add(Args&&... args) {
    auto item = std::make_unique<T>(std::forward<Args>(args)...);
    T* added = item.get();
    items_.push_back(std::move(item));
    return added;
  }

  /// Sweeps the items in the order they were added, running each ready one as the next step
  /// ("Running step N of M"), until all have run. An item not ready in a sweep is a warning
  /// "<type> can not be executed. " with what its readiness check reported; a sweep that runs
  /// nothing ends with the error "Invalid internal pipeline state". Stops after an item when
  /// the callback has an error or is cancelled; reports finished only when every item ran.
  void execute(Callback& callback) override;

private:
  std::list<std::unique_ptr<PipelineItem>> items_;
};

}  // namespace tavri::ms::pipeline
