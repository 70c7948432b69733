#pragma once

#include <boost/bind/bind.hpp>  // for the tracked slot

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
  // A slot bound with boost::bind to a trackable input is dropped when the input goes.
  output.signal_.connect(boost::bind(&InputPort<T>::receive, &input, boost::placeholders::_1));
  input.connected_ = true;
}

}  // namespace tavri::ms::pipeline
