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

// Small items and a recording callback for the pipeline tests.
namespace tavri::test {

/// Pushes its mandatory input plus one.
class PipelineRelay : public ms::pipeline::PipelineItem {
public:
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

/// Also keeps every report in one list, in the order they came: "status <step>/<count> <text>",
/// "warning <text>", "error <text>", "finished".
class PipelineLog : public ms::algorithms::test::RecordingCallback {
public:
  using RecordingCallback::RecordingCallback;

  void status(std::uint64_t step, std::uint64_t count, const std::string& text) override {
    RecordingCallback::status(step, count, text);
    events_.push_back("status " + std::to_string(step) + "/" + std::to_string(count) + " " + text);
  }
  void warning(const std::string& text) override {
    RecordingCallback::warning(text);
    events_.push_back("warning " + text);
  }
  void finished() override {
    RecordingCallback::finished();
    events_.emplace_back("finished");
  }

  std::vector<std::string> events_;

protected:
  void onError(const std::string& text) override {
    RecordingCallback::onError(text);
    events_.push_back("error " + text);
  }
};

}  // namespace tavri::test
