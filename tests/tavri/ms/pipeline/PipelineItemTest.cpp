/*
 * Checks the rules PipelineItem adds around an item's execute, using an adder with two mandatory
 * inputs and an optional one. An item runs only when its mandatory inputs are filled and its
 * prerequisites have executed; otherwise run returns without executing it. A successful run
 * consumes the inputs, while one that throws keeps them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::RecordingCallback;

// Adds its two inputs; the second one is registered without a name.
class PipelineAdder : public PipelineItem {
public:
  explicit PipelineAdder(bool fail = false) : fail_(fail) {
    // The number is the least the port needs: 1 makes it mandatory, 0 optional.
    registerInput(first_, 1, "First");
    registerInput(second_, 1, "");
    // If this entry replaced the first, first_ would become optional and an empty one would no
    // longer be reported.
    registerInput(first_, 0, "Again");  // the first entry stays
    registerInput(optional_, 0, "Optional");
  }
  void execute(Callback& callback) override {
    if (fail_) throw std::runtime_error("failed");
    sum_.push(*first_.get() + *second_.get());
    callback.finished();
  }

  InputPort<double> first_;
  InputPort<double> second_;
  InputPort<double> optional_;
  OutputPort<double> sum_;

private:
  bool fail_;
};

TEST(PipelineItem, NamesTheFirstEmptyMandatoryInput) {
  PipelineAdder adder;
  // The errors of both canExecute calls collect here. Each call stops at the first empty mandatory
  // port: "First" while both are empty, then the second port, shown by its type because its name
  // is blank.
  RecordingCallback callback;
  EXPECT_FALSE(adder.canExecute(callback));
  setInputValue(1.0, adder.first_);
  EXPECT_FALSE(adder.canExecute(callback));
  EXPECT_EQ(callback.errors_,
            (std::vector<std::string>{"Mandatory port \"First\" is empty",
                                      "Mandatory port \"tavri::ms::pipeline::InputPort<double>\" is empty"}));
  EXPECT_TRUE(callback.hasError());
}

TEST(PipelineItem, RunsOnceReadyAndConsumesItsInputs) {
  PipelineAdder source;
  PipelineAdder adder;
  // A prerequisite only sets the order and carries no data: the sum below is 1 + 2, whatever
  // source pushes.
  adder.addPrerequisite(source);
  setInputValue(1.0, adder.first_);
  setInputValue(2.0, adder.second_);
  InputPort<double> result;
  connectPorts(adder.sum_, result);
  RecordingCallback callback;
  adder.run(callback);
  EXPECT_FALSE(adder.hasExecuted()) << "waits for its prerequisite, silently";
  EXPECT_TRUE(callback.errors_.empty());

  setInputValue(0.0, source.first_);
  setInputValue(0.0, source.second_);
  source.run(callback);
  adder.run(callback);
  EXPECT_TRUE(adder.hasExecuted());
  EXPECT_EQ(*result.get(), 3.0);
  EXPECT_FALSE(adder.first_.hasValue()) << "a run consumes its inputs";
  // With its inputs consumed, the adder is not ready again until new values arrive.
  EXPECT_FALSE(adder.canExecute(callback));
}

TEST(PipelineItem, AFailedRunKeepsItsInputs) {
  PipelineAdder adder(true);
  setInputValue(1.0, adder.first_);
  setInputValue(2.0, adder.second_);
  NoCallback callback;
  // The exception leaves run unchanged, and the inputs are still there for another attempt.
  EXPECT_THAT([&] { adder.run(callback); }, testing::ThrowsMessage<std::runtime_error>(testing::StrEq("failed")));
  EXPECT_FALSE(adder.hasExecuted());
  EXPECT_TRUE(adder.first_.hasValue());
}

}  // namespace
}  // namespace tavri::ms::pipeline
