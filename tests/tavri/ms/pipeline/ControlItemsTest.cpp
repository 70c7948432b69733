/*
 * Runs the items that steer a value between pipeline steps: one runs a wrapped item on a
 * condition, one picks between two inputs, one converts and one gates. Each test connects ports,
 * runs the item alone or in a Pipeline, and compares the full event list in order, so an
 * additional or missing report fails it. An item run alone reports its position as 0/0, while a
 * Pipeline numbers its steps. A Pipeline sweeps over its items, warns about those that are not
 * ready, and ends with an error once a sweep can run nothing more.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/pipeline/Convert.h"
#include "tavri/ms/pipeline/ExecuteIf.h"
#include "tavri/ms/pipeline/If.h"
#include "tavri/ms/pipeline/Pipeline.h"
#include "tavri/ms/pipeline/Switch.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::RecordingCallback;
using tavri::test::PipelineRelay;
using tavri::test::PipelineSource;
using Events = std::vector<std::string>;

// The relay's input is never fed, yet no warning appears: with a false condition the readiness of
// the wrapped item does not matter. The step counts as executed although the wrapped item does
// not.
TEST(ExecuteIf, AFalseConditionIsAStepThatRunsNothing) {
  Pipeline pipeline;
  auto* executeIf = pipeline.add<ExecuteIf<PipelineRelay>>([] { return false; });
  InputPort<double> result;
  connectPorts(executeIf->item_.output_, result);
  RecordingCallback log;
  pipeline.run(log);
  EXPECT_EQ(log.events_, (Events{"status 1/1 Running step 1 of 1", "status 1/1 Execute-If not running item",
                                 "finished"}));
  EXPECT_TRUE(executeIf->hasExecuted());
  EXPECT_FALSE(executeIf->item_.hasExecuted());
  EXPECT_FALSE(result.hasValue());
}

TEST(ExecuteIf, ATrueConditionWaitsSilentlyForTheWrappedItem) {
  Pipeline pipeline;
  // The condition reads an input of the pipeline, as composites do.
  InputPort<std::string> mode;
  setInputValue(std::string("mean spectra"), mode);
  // Added before its source on purpose. The first sweep finds the relay's input empty and warns,
  // then runs the source as step 1; the next sweep runs this item as step 2. The warning names no
  // port, which is the silence meant by the test's name.
  auto* executeIf =
      pipeline.add<ExecuteIf<PipelineRelay>>([&mode] { return mode.hasValue() && *mode.get() == "mean spectra"; });
  auto* source = pipeline.add<PipelineSource>(1.0);
  connectPorts(source->output_, executeIf->item_.input_);
  InputPort<double> result;
  connectPorts(executeIf->item_.output_, result);
  RecordingCallback log;
  pipeline.run(log);
  EXPECT_EQ(log.events_,
            (Events{"warning tavri::ms::pipeline::ExecuteIf<tavri::test::PipelineRelay> can not be "
                    "executed. ",
                    "status 1/2 Running step 1 of 2", "status 2/2 Running step 2 of 2",
                    "status 2/2 Execute-If running item", "finished"}));
  EXPECT_TRUE(executeIf->item_.hasExecuted());
  ASSERT_TRUE(result.hasValue());
  EXPECT_EQ(*result.get(), 2.0);
}

struct IfCase {
  const char* name;
  bool feedFirst;
  bool feedSecond;
  bool choice;         // the chooser's answer when both are fed
  // In the two cases with a single fed input, choice points at the empty side, so they pass only
  // if the fed input wins without regard to the chooser.
  int expectedSource;  // 1 or 2: whose object arrives
};

class IfPasses : public testing::TestWithParam<IfCase> {};

TEST_P(IfPasses, TheChosenObjectItself) {
  const IfCase& c = GetParam();
  // The chooser receives both values by reference, so it can be asked only when both ports hold
  // one. The checks inside also prove that first and second are not swapped.
  If<double> item([&c](double& first, double& second) {
    EXPECT_EQ(first, 1.0);
    EXPECT_EQ(second, 2.0);
    return c.choice;
  });
  if (c.feedFirst) setInputValue(1.0, item.firstInput_);
  if (c.feedSecond) setInputValue(2.0, item.secondInput_);
  // Keeps the address of the fed object, because comparing the doubles could not tell a copy from
  // the original.
  const double* expected = c.expectedSource == 1 ? item.firstInput_.get() : item.secondInput_.get();
  InputPort<double> result;
  connectPorts(item.output_, result);
  RecordingCallback log;
  item.run(log);
  EXPECT_EQ(log.events_, (Events{"status 0/0 If-ing", "finished"}));
  EXPECT_EQ(result.get(), expected) << "passed on, not copied";
}

INSTANTIATE_TEST_SUITE_P(If, IfPasses,
                         testing::Values(IfCase{"onlySecond", false, true, true, 2},
                                         IfCase{"onlyFirst", true, false, false, 1},
                                         IfCase{"bothChosenFirst", true, true, true, 1},
                                         IfCase{"bothChosenSecond", true, true, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The source runs in the first sweep, which keeps the pipeline going for a second one. There the
// item is still not ready and nothing else is left, so the same warning comes twice before the
// error.
TEST(If, WithNeitherInputFedThePipelineWarnsEverySweep) {
  Pipeline pipeline;
  pipeline.add<If<double>>([](double&, double&) { return true; });
  pipeline.add<PipelineSource>(1.0);
  RecordingCallback log;
  pipeline.run(log);
  const std::string warning = "warning tavri::ms::pipeline::If<double> can not be executed. ";
  EXPECT_EQ(log.events_, (Events{warning, "status 1/2 Running step 1 of 2", warning,
                                 "error Invalid internal pipeline state"}));
}

TEST(Convert, PushesTheConvertedValueOnce) {
  // The cast to int drops the decimals, so 3.0 becomes "3" and not "3.000000".
  Convert<double, std::string> convert([](double& value) { return std::to_string(static_cast<int>(value)); });
  InputPort<std::string> result;
  connectPorts(convert.output_, result);
  OutputPort<double> feed;  // the shared-pointer push can feed it again
  connectPorts(feed, convert.input_);
  feed.push(std::make_shared<double>(3.0));
  RecordingCallback log;
  convert.run(log);
  EXPECT_EQ(log.events_, (Events{"status 0/0 Converting", "finished"}));
  ASSERT_TRUE(result.hasValue());
  EXPECT_EQ(*result.get(), "3");
  // The input accepts a second value, but the first run has closed the output, so converting again
  // throws at the push. The value 4 never reaches the result.
  feed.push(std::make_shared<double>(4.0));
  EXPECT_THAT([&] { convert.execute(log); },
              testing::ThrowsMessage<std::logic_error>(testing::StrEq("Port is already closed")));
}

TEST(Convert, WaitsForItsUnnamedInput) {
  Pipeline pipeline;
  pipeline.add<Convert<double, int>>([](double& value) { return static_cast<int>(value); });
  RecordingCallback log;
  pipeline.run(log);
  // An unnamed port goes by its type in the readiness report.
  EXPECT_EQ(log.events_, (Events{"warning tavri::ms::pipeline::Convert<double, int> can not be executed. Error: "
                                 "Mandatory port \"tavri::ms::pipeline::InputPort<double>\" is empty\n",
                                 "error Invalid internal pipeline state"}));
}

TEST(Switch, LetsAnAcceptedValueThrough) {
  Switch<bool> gate([](bool& value, Callback&) { return value; });
  InputPort<bool> result;
  connectPorts(gate.output_, result);
  setInputValue(true, gate.input_);
  // Taken before the run so that the final check compares addresses: the gate hands on the object
  // it was fed.
  const bool* fed = gate.input_.get();
  RecordingCallback log;
  gate.run(log);
  EXPECT_EQ(log.events_, (Events{"status 0/0 Switching", "status 0/0 Switch on", "finished"}));
  EXPECT_EQ(result.get(), fed);
}

// A rejecting gate still counts as a completed step, so the pipeline does not fail there. The
// relay behind it is found empty in the sweep that ran the gate and again in the next one, hence
// two equal warnings before the error.
TEST(Switch, ARejectedValueStarvesWhatFollows) {
  Pipeline pipeline;
  auto* gate = pipeline.add<Switch<double>>([](double& value, Callback&) { return value > 0; });
  auto* after = pipeline.add<PipelineRelay>("Gated");
  connectPorts(gate->output_, after->input_);
  setInputValue(-1.0, gate->input_);
  RecordingCallback log;
  pipeline.run(log);
  const std::string starved =
      "warning tavri::test::PipelineRelay can not be executed. Error: Mandatory port \"Gated\" is empty\n";
  EXPECT_EQ(log.events_, (Events{"status 1/2 Running step 1 of 2", "status 1/2 Switching", "status 1/2 Switch off",
                                 starved, starved, "error Invalid internal pipeline state"}));
  EXPECT_FALSE(gate->output_.isClosed()) << "left open and empty";
}

TEST(Switch, APredicateThatReportsAnErrorStopsThePipeline) {
  Pipeline pipeline;
  // The error does not interrupt the gate, which still reports "Switch off" for the false answer.
  // The pipeline then stops before the source, although that needs no input, and never reports
  // that it finished.
  auto* gate = pipeline.add<Switch<double>>([](double&, Callback& callback) {
    callback.error("Too few spectra");
    return false;
  });
  auto* next = pipeline.add<PipelineSource>(1.0);
  setInputValue(1.0, gate->input_);
  RecordingCallback log;
  pipeline.run(log);
  EXPECT_EQ(log.events_, (Events{"status 1/2 Running step 1 of 2", "status 1/2 Switching", "error Too few spectra",
                                 "status 1/2 Switch off"}));
  EXPECT_FALSE(next->hasExecuted());
  EXPECT_EQ(log.finished_, 0);
}

}  // namespace
}  // namespace tavri::ms::pipeline
