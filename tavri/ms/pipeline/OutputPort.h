#pragma once

#include <memory>
#include <stdexcept>
#include <type_traits>

#include "tavri/ms/pipeline/AbstractOutputPort.h"
#include "tavri/ms/pipeline/PortRelay.h"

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
    signal_.send(std::const_pointer_cast<std::remove_const_t<T>>(value));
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

  // To the connected inputs. Forwardings from inner outputs into this one end with this port,
  // so an inner item that outlives it never emits into a destroyed port.
  PortRelay signal_;
  bool closed_ = false;
};

}  // namespace tavri::ms::pipeline
