#pragma once

#include <functional>
#include <utility>

#include "tavri/NoCallback.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {

/// Runs the wrapped item only when the condition holds when the pipeline gets to it; otherwise
/// the step passes and the wrapped item's outputs stay unpushed. The owner wires the wrapped
/// item's ports directly.
template <typename T>
class ExecuteIf : public PipelineItem {
public:
  explicit ExecuteIf(std::function<bool()> condition) : condition_(std::move(condition)) {}

  /// With the condition true, waits for the wrapped item, silently; with it false, ready.
  bool isExecutable() const override {
    if (!condition_()) {
      return true;
    }
    NoCallback quiet;
    return item_.canExecute(quiet);
  }

  /// Reports "Execute-If running item" and runs the wrapped item, which reports its own finish,
  /// or "Execute-If not running item" and finishes.
  void execute(Callback& callback) override {
    if (condition_()) {
      callback.status(0, 0, "Execute-If running item");
      item_.run(callback);
      return;
    }
    callback.status(0, 0, "Execute-If not running item");
    callback.finished();
  }

  T item_;

private:
  std::function<bool()> condition_;
};

}  // namespace tavri::ms::pipeline
