#pragma once

#include <functional>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {

/// Passes on one of two alternative values, the object itself, not a copy: the one the chooser
/// picks (true: the first) when both arrived, otherwise the one that did. Both inputs are
/// optional; the item is ready once either holds a value.
template <typename T>
class If : public PipelineItem {
public:
  explicit If(std::function<bool(T&, T&)> chooser) : chooser_(std::move(chooser)) {
    registerInput(firstInput_, 0, "");
    registerInput(secondInput_, 0, "");
  }

  bool isExecutable() const override { return firstInput_.hasValue() || secondInput_.hasValue(); }

  /// Reports "If-ing"; with neither input holding a value it pushes an empty pointer.
  void execute(Callback& callback) override {
    callback.status(0, 0, "If-ing");
    if (firstInput_.hasValue() && secondInput_.hasValue()) {
      (chooser_(*firstInput_.get(), *secondInput_.get()) ? firstInput_ : secondInput_).forwardTo(output_);
    } else {
      (firstInput_.hasValue() ? firstInput_ : secondInput_).forwardTo(output_);
    }
    callback.finished();
  }

  InputPort<T> firstInput_;
  InputPort<T> secondInput_;
  OutputPort<T> output_;

private:
  std::function<bool(T&, T&)> chooser_;
};

}  // namespace tavri::ms::pipeline
