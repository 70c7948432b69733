#pragma once

#include <memory>
#include <stdexcept>
#include <utility>  // std::swap

#include "tavri/ms/pipeline/OutputPort.h"

namespace tavri::ms::pipeline {

/// Pushes the value, swapped into the one object every receiver shares, so a large matrix is not
/// copied once more on its way out. std::logic_error "Port is already closed" once the port has
/// pushed.
template <typename T>
void pushMoved(OutputPort<T>& output, T&& value) {
  if (output.isClosed()) throw std::logic_error("Port is already closed");
  // Swapped, not moved: Boost.uBLAS containers copy on a move unless built with move support.
  auto shared = std::make_shared<T>();
  using std::swap;
  swap(*shared, value);
  output.push(shared);
}

}  // namespace tavri::ms::pipeline
