/*
 * Provides two minimal items for building pipelines whose results are easy to predict: a source
 * starts a chain with a fixed number and each relay adds one, so a source of 1 followed by two
 * relays ends in 3. Both push by value, which closes their output after one execution.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"

// Small items for the pipeline tests.
namespace tavri::test {

/// Pushes its mandatory input plus one.
class PipelineRelay : public ms::pipeline::PipelineItem {
public:
  // The name is what the message about an empty port shows, so tests can tell several relays
  // apart.
  explicit PipelineRelay(const std::string& name = "Value") { registerInput(input_, 1, name); }
  void execute(Callback& callback) override {
    output_.push(*input_.get() + 1);
    callback.finished();
  }

  ms::pipeline::InputPort<double> input_;
  ms::pipeline::OutputPort<double> output_;
};

/// Needs no input: pushes its value.
class PipelineSource : public ms::pipeline::PipelineItem {
public:
  explicit PipelineSource(double value) : value_(value) {}
  void execute(Callback& callback) override {
    output_.push(value_);
    callback.finished();
  }

  ms::pipeline::OutputPort<double> output_;

private:
  double value_;
};

}  // namespace tavri::test
