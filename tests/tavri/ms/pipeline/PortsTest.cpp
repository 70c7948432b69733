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

// The text a copying push throws, which is a bare character string.
std::string portsThrownText(const std::function<void()>& action) {
  try {
    action();
  } catch (const char* text) {
    return text;
  }
  return "no exception";
}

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
  EXPECT_EQ(a.get(), b.get()) << "no copy per receiver";
  EXPECT_EQ(a.get(), c.get());
}

TEST(Ports, ClosedOutputsRefuseCopiesAndConnections) {
  OutputPort<double> output;
  output.push(1.0);  // without connections it only closes
  EXPECT_TRUE(output.isClosed());
  EXPECT_EQ(portsThrownText([&] { output.push(2.0); }), "Port is already closed");
  InputPort<double> input;
  EXPECT_THAT([&] { connectPorts(output, input); },
              ThrowsMessage<std::invalid_argument>(StrEq("connectPorts tried to connect closed OutputPort")));
  EXPECT_FALSE(input.isConnected()) << "a refused connection changes nothing";

  // The shared-pointer push emits again.
  OutputPort<double> open;
  InputPort<double> receiver;
  connectPorts(open, receiver);
  open.push(std::make_shared<double>(1.0));
  open.push(std::make_shared<double>(3.0));
  EXPECT_EQ(*receiver.get(), 3.0);
  open.push(std::shared_ptr<double>());
  EXPECT_FALSE(receiver.hasValue()) << "an empty pointer leaves the input empty";
}

TEST(Ports, AnInputTakesOneSourceInItsLife) {
  InputPort<std::string> input;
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
  input.reset();
  EXPECT_FALSE(input.hasValue());
  EXPECT_TRUE(input.isConnected()) << "reset keeps the connection";
}

TEST(Ports, AnInputThatIsGoneReceivesNothing) {
  OutputPort<int> output;
  InputPort<int> kept;
  connectPorts(output, kept);
  {
    InputPort<int> gone;
    connectPorts(output, gone);
  }
  output.push(7);
  EXPECT_EQ(*kept.get(), 7);
}

}  // namespace
}  // namespace tavri::ms::pipeline
