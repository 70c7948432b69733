#pragma once

#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/connectPorts.h"

namespace tavri::ms::pipeline {

/// Feeds a fixed value into an input without an item in between: the input holds a shared
/// copy, relays it to the inputs forwarded from it and counts as connected, so a second value
/// or connection is refused as connectPorts refuses it.
template <typename T>
void setInputValue(const T& value, InputPort<T>& input) {
  OutputPort<T> source;
  connectPorts(source, input);
  source.push(value);
}

}  // namespace tavri::ms::pipeline
