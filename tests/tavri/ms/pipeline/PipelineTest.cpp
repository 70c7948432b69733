/*
 * Checks how Pipeline runs its items: it sweeps over them in the order they were added, runs those
 * that are ready and warns about those that are not, until all have executed. It stops early when
 * a sweep gets nowhere, an item reports an error or the callback cancels. The tests compare the
 * full event log of a RecordingCallback, so the order and wording of the messages are part of what
 * they fix. A composite shows a Pipeline acting as an item with ports of its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/pipeline/Pipeline.h"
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

// The warnings name an item by its type, so this has to match the full name of PipelineRelay.
const std::string pipelineRelayName = "tavri::test::PipelineRelay";

TEST(Pipeline, AnEmptyPipelineFinishesAtOnce) {
  Pipeline pipeline;
  RecordingCallback log;
  pipeline.run(log);
  EXPECT_EQ(log.events_, Events{"finished"});
  EXPECT_TRUE(pipeline.hasExecuted());
}

// The items are added in reverse, so each sweep can run just one. Sweep 1 warns about Last and
// Middle and runs the source, sweep 2 warns about Last and runs Middle, sweep 3 runs Last. The
// value grows from 1 to 2 to 3 on the way.
TEST(Pipeline, ItemsAddedAgainstTheDataflowRunOneSweepEach) {
  Pipeline pipeline;
  auto* last = pipeline.add<PipelineRelay>("Last");
  auto* middle = pipeline.add<PipelineRelay>("Middle");
  auto* first = pipeline.add<PipelineSource>(1.0);
  connectPorts(first->output_, middle->input_);
  connectPorts(middle->output_, last->input_);
  InputPort<double> result;
  connectPorts(last->output_, result);

  RecordingCallback log;
  pipeline.run(log);
  const std::string notReady = " can not be executed. Error: Mandatory port ";
  // Each item calls finished itself, yet the log shows it once: the pipeline keeps those of its
  // items to itself.
  EXPECT_EQ(log.events_, (Events{
                             "warning " + pipelineRelayName + notReady + "\"Last\" is empty\n",
                             "warning " + pipelineRelayName + notReady + "\"Middle\" is empty\n",
                             "status 1/3 Running step 1 of 3",
                             "warning " + pipelineRelayName + notReady + "\"Last\" is empty\n",
                             "status 2/3 Running step 2 of 3",
                             "status 3/3 Running step 3 of 3",
                             "finished",
                         }));
  // The readiness check reports an empty port as an error; the pipeline turns it into a warning,
  // so the run does not count as failed.
  EXPECT_TRUE(log.errors_.empty()) << "an item that waits is no error";
  ASSERT_TRUE(result.hasValue());
  EXPECT_EQ(*result.get(), 3.0);
}

struct DeadEndCase {
  const char* name;
  // Prerequisites hold an item back without any message, so that case has an empty log; an empty
  // port leaves one.
  bool throughPrerequisites;  // otherwise each waits for the other's output
  std::string log;            // what the readiness check leaves in each warning
};

class PipelineDeadEnd : public testing::TestWithParam<DeadEndCase> {};

TEST_P(PipelineDeadEnd, WarnsAboutBothAndFailsWithoutFinishing) {
  Pipeline pipeline;
  auto* a = pipeline.add<PipelineRelay>("A");
  auto* b = pipeline.add<PipelineRelay>("B");
  if (GetParam().throughPrerequisites) {
    a->addPrerequisite(*b);
    b->addPrerequisite(*a);
    // With both inputs filled, the prerequisites alone hold the items back.
    setInputValue(1.0, a->input_);
    setInputValue(1.0, b->input_);
  } else {
    connectPorts(a->output_, b->input_);
    connectPorts(b->output_, a->input_);
  }
  RecordingCallback log;
  pipeline.run(log);
  const std::string warning = "warning " + pipelineRelayName + " can not be executed. ";
  // The port name follows the case's text, so only the data case ends its warnings with "A" or "B"
  // is empty.
  const std::string aLog = GetParam().log.empty() ? "" : GetParam().log + "\"A\" is empty\n";
  const std::string bLog = GetParam().log.empty() ? "" : GetParam().log + "\"B\" is empty\n";
  // One sweep in which nothing ran is enough to give up. No status appears, because steps are
  // announced only for items that run.
  EXPECT_EQ(log.events_, (Events{warning + aLog, warning + bLog, "error Invalid internal pipeline state"}));
  EXPECT_TRUE(log.hasError());
  EXPECT_FALSE(a->hasExecuted());
}

// The third argument turns the case name into the test's suffix, which may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pipeline, PipelineDeadEnd,
                         testing::Values(DeadEndCase{"prerequisites", true, ""},
                                         DeadEndCase{"data", false, "Error: Mandatory port "}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reports an error in place of a result.
class PipelineComplaint : public PipelineItem {
public:
  // Returns normally after the error, so the pipeline can learn of the failure only through the
  // callback.
  void execute(Callback& callback) override { callback.error("No spots"); }
};

TEST(Pipeline, StopsAfterTheItemThatFailedOrWasCancelled) {
  {
    Pipeline pipeline;
    pipeline.add<PipelineComplaint>();
    auto* after = pipeline.add<PipelineSource>(1.0);
    RecordingCallback log;
    pipeline.run(log);
    EXPECT_EQ(log.events_, (Events{"status 1/2 Running step 1 of 2", "error No spots"}));
    EXPECT_FALSE(after->hasExecuted());
  }
  {
    Pipeline pipeline;
    auto* first = pipeline.add<PipelineSource>(1.0);
    auto* after = pipeline.add<PipelineSource>(2.0);
    // The callback asks to cancel from its first query on, yet the item already announced still
    // executes; the stop takes effect before the next one.
    RecordingCallback log([](int) { return true; });
    pipeline.run(log);
    EXPECT_EQ(log.events_, Events{"status 1/2 Running step 1 of 2"}) << "no finished when cancelled";
    EXPECT_TRUE(first->hasExecuted());
    EXPECT_FALSE(after->hasExecuted());
  }
}

// Hands its input on to two branches and publishes both results.
class PipelineTwoBranches : public Pipeline {
public:
  PipelineTwoBranches() {
    // Left is added before Right, which makes them steps 1 and 2.
    left_ = add<PipelineRelay>("Left");
    right_ = add<PipelineRelay>("Right");
    // Registering the outer port makes canExecute check it and lets a run consume it, as with a
    // plain item.
    registerInput(input_, 1, "Start");
    // Both branches are wired to the outer input here, so a value set later reaches them at once,
    // before the composite runs.
    connectPorts(input_, left_->input_);
    connectPorts(input_, right_->input_);
    connectPorts(left_->output_, leftOutput_);
    connectPorts(right_->output_, rightOutput_);
  }

  // Handed out by add and not deleted here; they give the tests access to the inner ports.
  PipelineRelay* left_;
  PipelineRelay* right_;
  InputPort<double> input_;
  OutputPort<double> leftOutput_;
  OutputPort<double> rightOutput_;
};

TEST(Pipeline, ACompositeHandsItsInputToItsItemsAndPublishesTheirOutputs) {
  PipelineTwoBranches composite;
  InputPort<double> left, right;
  connectPorts(composite.leftOutput_, left);
  connectPorts(composite.rightOutput_, right);
  setInputValue(1.0, composite.input_);
  EXPECT_TRUE(composite.left_->input_.hasValue()) << "both inner inputs hold the value before anything runs";
  // Compares the objects, not the numbers: both branches share one value.
  EXPECT_EQ(composite.left_->input_.get(), composite.right_->input_.get());

  RecordingCallback log;
  ASSERT_TRUE(composite.canExecute(log));
  composite.run(log);
  EXPECT_EQ(log.events_,
            (Events{"status 1/2 Running step 1 of 2", "status 2/2 Running step 2 of 2", "finished"}));
  ASSERT_TRUE(left.hasValue() && right.hasValue());
  EXPECT_EQ(*left.get(), 2.0);
  EXPECT_EQ(*right.get(), 2.0);
  EXPECT_FALSE(composite.input_.hasValue()) << "the composite's own input is consumed after the run";
}

// A source has no inputs to run out of, so it is ready again on the second pass. Its push by value
// closed the output in the first pass, and the exception from the second push leaves execute
// unchanged.
TEST(Pipeline, ASecondRunFailsOnTheClosedOutputOfAnItemWithoutInputs) {
  Pipeline pipeline;
  pipeline.add<PipelineSource>(1.0);
  RecordingCallback log;
  pipeline.execute(log);
  EXPECT_THAT([&] { pipeline.execute(log); },
              testing::ThrowsMessage<std::logic_error>(testing::StrEq("Port is already closed")));
}

}  // namespace
}  // namespace tavri::ms::pipeline
