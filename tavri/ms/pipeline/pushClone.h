#pragma once

#include <memory>

#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/OutputPort.h"

namespace tavri::ms::pipeline {

/// Pushes a clone of the iterator as the one object every receiver shares. std::logic_error
/// "Port is already closed" once the port has pushed.
void pushClone(OutputPort<std::unique_ptr<AbstractSpectraIterator>>& output, const AbstractSpectraIterator& spectra);

}  // namespace tavri::ms::pipeline
