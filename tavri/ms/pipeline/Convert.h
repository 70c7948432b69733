#pragma once

#include <functional>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {

/// Maps a value of one type to a value of another with the converter.
template <typename F, typename T>
class Convert : public PipelineItem {
public:
  /// The input is mandatory.
  explicit Convert(std::function<T(F&)> converter) : converter_(std::move(converter)) {
    registerInput(input_, 1, "");
  }

  /// Reports "Converting" and pushes a copy of the result; a second run finds the output closed
  /// (std::logic_error "Port is already closed").
  void execute(Callback& callback) override {
    callback.status(0, 0, "Converting");
    output_.push(converter_(*input_.get()));
    callback.finished();
  }

  InputPort<F> input_;
  OutputPort<T> output_;

private:
  std::function<T(F&)> converter_;
};

}  // namespace tavri::ms::pipeline
