#pragma once

#include <functional>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {

/// Lets the value through only when the predicate accepts it; otherwise the output stays open
/// and empty, so whatever waits for it never runs. A predicate that must stop the pipeline
/// reports the reason with Callback::error.
template <typename T>
class Switch : public PipelineItem {
public:
  /// The input is mandatory.
  explicit Switch(std::function<bool(T&, Callback&)> predicate) : predicate_(std::move(predicate)) {
    registerInput(input_, 1, "");
  }

  /// Reports "Switching", then "Switch on" and passes the value on, or "Switch off".
  void execute(Callback& callback) override {
    callback.status(0, 0, "Switching");
    if (predicate_(*input_.get(), callback)) {
      callback.status(0, 0, "Switch on");
      input_.forwardTo(output_);
    } else {
      callback.status(0, 0, "Switch off");
    }
    callback.finished();
  }

  InputPort<T> input_;
  OutputPort<T> output_;

private:
  std::function<bool(T&, Callback&)> predicate_;
};

}  // namespace tavri::ms::pipeline
