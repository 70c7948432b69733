#pragma once

#include <memory>
#include <stdexcept>

#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"

namespace tavri::ms::pipeline {

/// Connects an output to an input: the input receives what the output pushes, for as long as
/// the input lives. An input takes one connection in its life (std::invalid_argument
/// "connectPorts tried to connect multiple outputs into single input"); a closed output takes
/// none ("connectPorts tried to connect closed OutputPort"). Nothing changes when refused.
template <typename T>
void connectPorts(OutputPort<T>& output, InputPort<T>& input) {
  if (input.isConnected()) {
    throw std::invalid_argument("connectPorts tried to connect multiple outputs into single input");
  }
  if (output.isClosed()) {
    throw std::invalid_argument("connectPorts tried to connect closed OutputPort");
  }
  output.signal_.connect(input.relay_,
                         [&input](const std::shared_ptr<void>& value) { input.receive(std::static_pointer_cast<T>(value)); });
  input.connected_ = true;
}

/// Forwards an input to another one, as a composite hands its own input on to an inner item:
/// every value the source receives reaches the target too, for as long as the target lives.
/// The target stays unconnected, so it can take further forwardings (the last value wins); a
/// target connected to an output is refused with std::invalid_argument "connectPorts tried to
/// connect already connected port". A source may be forwarded to any number of targets.
template <typename T>
void connectPorts(InputPort<T>& source, InputPort<T>& target) {
  if (target.isConnected()) {
    throw std::invalid_argument("connectPorts tried to connect already connected port");
  }
  source.relay_.connect(target.relay_,
                        [&target](const std::shared_ptr<void>& value) { target.receive(std::static_pointer_cast<T>(value)); });
}

/// Publishes an inner output through an outer one, as a composite publishes an inner item's
/// result: what the inner port pushes, the outer one sends on. The outer port stays open and
/// can still be connected to inputs.
template <typename T>
void connectPorts(OutputPort<T>& inner, OutputPort<T>& outer) {
  inner.signal_.connect(outer.signal_, [&outer](const std::shared_ptr<void>& value) { outer.signal_.send(value); });
}

}  // namespace tavri::ms::pipeline
