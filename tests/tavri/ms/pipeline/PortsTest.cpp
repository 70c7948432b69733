/*
 * Fixes the rules for wiring ports and passing values between them. An output shares one object
 * with its connected inputs, inputs can forward to inputs, and outputs to outputs. Pushing a plain
 * value closes an output, while pushing a shared pointer leaves it open for more. An input accepts
 * a single source but can be the target of several forwardings. Ports have to be wired before the
 * push, since a closed output refuses connections.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"

namespace tavri::ms::pipeline {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(Ports, OneOutputSharesOneObjectWithEveryInput) {
  OutputPort<std::string> output;
  InputPort<std::string> a, b, c;
  connectPorts(output, a);
  connectPorts(output, b);
  connectPorts(output, c);
  EXPECT_TRUE(a.isConnected());
  EXPECT_FALSE(output.isClosed());
  output.push(std::string("peaks"));
  EXPECT_TRUE(output.isClosed());
  ASSERT_TRUE(a.hasValue());
  EXPECT_EQ(*a.get(), "peaks");
  // Compares the objects rather than the text, so equal copies would fail.
  EXPECT_EQ(a.get(), b.get()) << "no copy per receiver";
  EXPECT_EQ(a.get(), c.get());
}

TEST(Ports, ClosedOutputsRefuseCopiesAndConnections) {
  OutputPort<double> output;
  output.push(1.0);  // without connections it only closes
  EXPECT_TRUE(output.isClosed());
  // A standard exception, so the handlers around a worker thread's run catch it.
  EXPECT_THAT([&] { output.push(2.0); }, ThrowsMessage<std::logic_error>(StrEq("Port is already closed")));
  // The check for a closed output comes before any wiring, so the input stays free for another
  // source.
  InputPort<double> input;
  EXPECT_THAT([&] { connectPorts(output, input); },
              ThrowsMessage<std::invalid_argument>(StrEq("connectPorts tried to connect closed OutputPort")));
  EXPECT_FALSE(input.isConnected()) << "a refused connection changes nothing";

  // The shared-pointer push emits again.
  OutputPort<double> open;
  InputPort<double> receiver;
  connectPorts(open, receiver);
  // Unlike a push by value, this one does not close the port, so the second push replaces 1 with
  // 3.
  open.push(std::make_shared<double>(1.0));
  open.push(std::make_shared<double>(3.0));
  EXPECT_EQ(*receiver.get(), 3.0);
  open.push(std::shared_ptr<double>());
  EXPECT_FALSE(receiver.hasValue()) << "an empty pointer leaves the input empty";
}

TEST(Ports, AnInputTakesOneSourceInItsLife) {
  InputPort<std::string> input;
  // Setting a value uses up the input's one connection, just as wiring it to an output does. That
  // is why both attempts below fail with the same message.
  setInputValue(std::string("Imported Peaks"), input);
  EXPECT_TRUE(input.isConnected());
  EXPECT_EQ(*input.get(), "Imported Peaks");
  OutputPort<std::string> output;
  EXPECT_THAT([&] { connectPorts(output, input); },
              ThrowsMessage<std::invalid_argument>(
                  StrEq("connectPorts tried to connect multiple outputs into single input")));
  EXPECT_THAT([&] { setInputValue(std::string("again"), input); },
              ThrowsMessage<std::invalid_argument>(
                  StrEq("connectPorts tried to connect multiple outputs into single input")));
  // Reset drops the value only, so the input still cannot be given another source.
  input.reset();
  EXPECT_FALSE(input.hasValue());
  EXPECT_TRUE(input.isConnected()) << "reset keeps the connection";
}

TEST(Ports, AnInputThatIsGoneReceivesNothing) {
  OutputPort<int> output;
  InputPort<int> kept;
  connectPorts(output, kept);
  {
    // Goes out of scope while still wired. The push below must skip it and still reach `kept`.
    InputPort<int> gone;
    connectPorts(output, gone);
  }
  output.push(7);
  EXPECT_EQ(*kept.get(), 7);
}

TEST(Ports, AForwardedInputHandsEveryValueOnAtOnce) {
  InputPort<std::string> outer;
  InputPort<std::string> first, second, chained;
  connectPorts(outer, first);
  connectPorts(outer, second);
  // Wired before the value is set: forwarding happens when a value arrives, and `chained` gets it
  // by way of `second`.
  connectPorts(second, chained);
  setInputValue(std::string("spectra"), outer);
  ASSERT_TRUE(first.hasValue());
  EXPECT_EQ(*first.get(), "spectra");
  EXPECT_EQ(first.get(), outer.get()) << "forwarding copies nothing";
  EXPECT_EQ(second.get(), outer.get());
  EXPECT_EQ(chained.get(), outer.get()) << "forwardings chain";
  // This is what lets one target take several forwardings.
  EXPECT_FALSE(first.isConnected()) << "forwarding leaves the target unconnected";
}

TEST(Ports, AForwardedTargetTakesMoreForwardingsAndKeepsTheLastValue) {
  InputPort<double> one, two, target;
  connectPorts(one, target);
  connectPorts(two, target);
  // Values arrive in the order they are set, and the later one replaces the earlier: 1, then 2.
  setInputValue(1.0, one);
  EXPECT_EQ(*target.get(), 1.0);
  setInputValue(2.0, two);
  EXPECT_EQ(*target.get(), 2.0);
  EXPECT_FALSE(target.isConnected());

  // A target connected to an output refuses a forwarding, and nothing is wired.
  InputPort<double> source, fed;
  // Setting a value connects `fed`, which makes it unfit as a forwarding target.
  setInputValue(5.0, fed);
  EXPECT_THAT([&] { connectPorts(source, fed); },
              ThrowsMessage<std::invalid_argument>(StrEq("connectPorts tried to connect already connected port")));
  // Shows that the refused call left no link behind: 6 stays in `source` and `fed` keeps its 5.
  setInputValue(6.0, source);
  EXPECT_EQ(*fed.get(), 5.0);
}

TEST(Ports, AForwardedTargetThatIsGoneReceivesNothing) {
  InputPort<double> source, kept;
  connectPorts(source, kept);
  {
    // The same rule as for outputs: a forwarding must not reach a target that has been destroyed.
    InputPort<double> gone;
    connectPorts(source, gone);
  }
  setInputValue(3.0, source);
  EXPECT_EQ(*kept.get(), 3.0);
}

TEST(Ports, AnInputForwardsItsValueToAnOutputUnchanged) {
  InputPort<double> input, receiver;
  OutputPort<double> output;
  connectPorts(output, receiver);
  setInputValue(4.0, input);
  // Forwarding to an output is a single push made by this call, not a lasting link, so the
  // receiver has to be connected and the value set beforehand.
  input.forwardTo(output);
  EXPECT_EQ(receiver.get(), input.get()) << "the object itself, not a copy";
  EXPECT_TRUE(output.isClosed());

  InputPort<double> empty, emptyReceiver;
  OutputPort<double> emptyOutput;
  connectPorts(emptyOutput, emptyReceiver);
  empty.forwardTo(emptyOutput);
  EXPECT_TRUE(emptyOutput.isClosed()) << "an empty input still pushes: an empty pointer";
  EXPECT_FALSE(emptyReceiver.hasValue());
}

TEST(Ports, AnOuterOutputSendsOnWhatTheInnerOnePushesAndStaysOpen) {
  OutputPort<double> inner, outer;
  InputPort<double> early, late;
  connectPorts(outer, early);
  // Links the outputs for good: later pushes of `inner` also go to the inputs of `outer`.
  connectPorts(inner, outer);
  inner.push(8.0);
  ASSERT_TRUE(early.hasValue());
  EXPECT_EQ(*early.get(), 8.0);
  EXPECT_FALSE(outer.isClosed()) << "forwarding does not close the outer port";
  // Possible only because `outer` is still open. The 8 is not sent again; `late` gets what comes
  // next.
  connectPorts(outer, late);
  // The push of 8.0 closed `inner` for plain values and new connections, but a shared pointer
  // still goes through.
  inner.push(std::make_shared<double>(9.0));
  EXPECT_EQ(*late.get(), 9.0);

  // An outer port that is gone no longer hears the inner one.
  OutputPort<double> survivor;
  {
    OutputPort<double> gone;
    connectPorts(survivor, gone);
  }
  // Has to close `survivor` as usual without touching the destroyed port.
  survivor.push(1.0);
  EXPECT_TRUE(survivor.isClosed());
}

// A taken value is copied from an object another input still holds and moved out of its only
// holder (the string keeps its buffer); the port is empty afterwards and a second take refused.
TEST(Ports, TakingAValueMovesItOnlyWhenNothingElseHoldsIt) {
  OutputPort<std::string> output;
  InputPort<std::string> first;
  InputPort<std::string> second;
  connectPorts(output, first);
  connectPorts(output, second);
  // 64 characters are too long for the buffer inside the string object in the common standard
  // libraries. The text lies on the heap, where a move hands over the same address.
  output.push(std::string(64, 'x'));
  // Keeps the bare address only. A kept shared pointer to the string would count as another holder
  // and turn the later move into a copy.
  const char* buffer = second.get()->data();
  // `second` still holds the string, so moving it out here would empty it for that port.
  const std::string copied = first.takeValue();
  EXPECT_EQ(copied, std::string(64, 'x'));
  EXPECT_NE(copied.data(), buffer);
  EXPECT_FALSE(first.hasValue());
  // `first` has let go of the string, so `second` is the only holder and the buffer itself changes
  // hands.
  const std::string moved = second.takeValue();
  EXPECT_EQ(moved, std::string(64, 'x'));
  EXPECT_EQ(moved.data(), buffer);
  EXPECT_FALSE(second.hasValue());
  EXPECT_THAT([&] { second.takeValue(); }, ThrowsMessage<std::logic_error>(StrEq("Port holds no value")));
}

}  // namespace
}  // namespace tavri::ms::pipeline
