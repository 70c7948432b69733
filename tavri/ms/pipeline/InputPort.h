#pragma once

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "tavri/ms/pipeline/AbstractInputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PortRelay.h"

namespace tavri::ms::pipeline {

/// Receives values of one type from the output connected to it and relays each one to the
/// inputs forwarded from it; every receiver of a push shares the one object pushed.
template <typename T>
class InputPort : public AbstractInputPort {
public:
  /// Keeps the value, replacing the one held (an empty pointer too), then relays it.
  void receive(std::shared_ptr<T> value) {
    value_ = std::move(value);
    relay_.send(std::const_pointer_cast<std::remove_const_t<T>>(value_));
  }
  /// The value held, or null.
  T* get() const { return value_.get(); }
  /// Empties the port and hands over its value: moved out when nothing else shares the object
  /// (no other input it was pushed or relayed to), copied otherwise. An item that works on a
  /// large value this way never holds it twice. std::logic_error "Port holds no value" when empty.
  T takeValue() {
    std::shared_ptr<T> value = std::move(value_);
    if (!value) throw std::logic_error("Port holds no value");
    // Swapped, not moved, and one object returned on every path (so it is not copied on its
    // way out): Boost.uBLAS containers copy on a move unless built with move support.
    T taken;
    if (value.use_count() > 1) {
      taken = *value;
    } else {
      using std::swap;
      swap(taken, *value);
    }
    return taken;
  }
  /// Pushes the held pointer, unchanged and not copied (empty when the port is), to the output.
  void forwardTo(OutputPort<T>& output) const { output.push(value_); }

  bool hasValue() const override { return static_cast<bool>(value_); }
  bool isConnected() const override { return connected_; }
  void reset() override { value_.reset(); }

private:
  template <typename U>
  friend void connectPorts(OutputPort<U>& output, InputPort<U>& input);
  template <typename U>
  friend void connectPorts(InputPort<U>& source, InputPort<U>& target);

  // To the inputs forwarded from this one; connections into this port end with it.
  PortRelay relay_;
  std::shared_ptr<T> value_;
  bool connected_ = false;
};

}  // namespace tavri::ms::pipeline
