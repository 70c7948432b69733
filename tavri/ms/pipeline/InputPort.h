#pragma once

#include <memory>
#include <utility>

#include "tavri/ms/pipeline/AbstractInputPort.h"

namespace tavri::ms::pipeline {

template <typename T>
class OutputPort;

/// Receives values of one type from the output connected to it; every receiver of a push
/// shares the one object pushed.
template <typename T>
class InputPort : public AbstractInputPort {
public:
  /// Keeps the value, replacing the one held (an empty pointer too).
  void receive(std::shared_ptr<T> value) { value_ = std::move(value); }
  /// The value held, or null.
  T* get() const { return value_.get(); }

  bool hasValue() const override { return static_cast<bool>(value_); }
  bool isConnected() const override { return connected_; }
  void reset() override { value_.reset(); }

private:
  template <typename U>
  friend void connectPorts(OutputPort<U>& output, InputPort<U>& input);

  std::shared_ptr<T> value_;
  bool connected_ = false;
};

}  // namespace tavri::ms::pipeline
