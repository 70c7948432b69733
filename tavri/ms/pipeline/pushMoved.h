#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

#include "tavri/ms/pipeline/OutputPort.h"

namespace tavri::ms::pipeline {

/// Pushes the value moved into the one object every receiver shares, so a large matrix is not
/// copied once more on its way out. std::logic_error "Port is already closed" once the port has
/// pushed.
template <typename T>
void pushMoved(OutputPort<T>& output, T&& value) {
  if (output.isClosed()) throw std::logic_error("Port is already closed");
  output.push(std::make_shared<T>(std::move(value)));
}

}  // namespace tavri::ms::pipeline
