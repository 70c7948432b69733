#include "tavri/ms/pipeline/pushClone.h"

#include <stdexcept>

namespace tavri::ms::pipeline {

void pushClone(OutputPort<std::unique_ptr<AbstractSpectraIterator>>& output, const AbstractSpectraIterator& spectra) {
  // An iterator cannot be copied, so it goes out through the pushing form that does not check.
  if (output.isClosed()) {
    throw std::logic_error("Port is already closed");
  }
  output.push(std::make_shared<std::unique_ptr<AbstractSpectraIterator>>(spectra.clone()));
}

}  // namespace tavri::ms::pipeline
