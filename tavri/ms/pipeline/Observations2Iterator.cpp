#include "tavri/ms/pipeline/Observations2Iterator.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/ObservationsIterator.h"

namespace tavri::ms::pipeline {

Observations2Iterator::Observations2Iterator() { registerInput(observationsInput_, 1, ""); }

void Observations2Iterator::execute(Callback& callback) {
  callback.status(0, 0, "Collecting observations");
  // The iterator takes the matrix over: copied only while another item still holds it.
  // Constructed in place from the value taken, as make_unique would move (and so copy) it once more.
  std::unique_ptr<AbstractSpectraIterator> spectra(new ObservationsIterator(observationsInput_.takeValue()));
  if (spectraOutput_.isClosed()) throw std::logic_error("Port is already closed");
  spectraOutput_.push(std::make_shared<std::unique_ptr<AbstractSpectraIterator>>(std::move(spectra)));
  callback.finished();
}

}  // namespace tavri::ms::pipeline
