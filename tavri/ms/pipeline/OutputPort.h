#pragma once

#include <boost/signals2/signal.hpp>  // for the connections to inputs

#include <memory>
#include <stdexcept>
#include <vector>

#include "tavri/ms/pipeline/AbstractOutputPort.h"

namespace tavri::ms::pipeline {

template <typename T>
class InputPort;

/// Sends one value of one type to every input connected to it, in the order they were
/// connected, and closes.
template <typename T>
class OutputPort : public AbstractOutputPort {
public:
  /// Hands the pointer to every connected input, then closes; pushes also when closed.
  void push(const std::shared_ptr<T>& value) {
    signal_(value);
    closed_ = true;
  }
  /// Pushes a shared copy of the value. Throws std::logic_error "Port is already closed" once
  /// the port has pushed: an item publishes each result once.
  void push(const T& value) {
    if (isClosed()) {
      throw std::logic_error("Port is already closed");
    }
    push(std::make_shared<T>(value));
  }

  bool isClosed() const override { return closed_; }

private:
  template <typename U>
  friend void connectPorts(OutputPort<U>& output, InputPort<U>& input);
  template <typename U>
  friend void connectPorts(OutputPort<U>& inner, OutputPort<U>& outer);

  boost::signals2::signal<void(std::shared_ptr<T>)> signal_;
  bool closed_ = false;
  // Forwardings from inner outputs into this one end with this port, so an inner item that
  // outlives it never emits into a destroyed port.
  std::vector<boost::signals2::scoped_connection> forwardings_;
};

}  // namespace tavri::ms::pipeline
