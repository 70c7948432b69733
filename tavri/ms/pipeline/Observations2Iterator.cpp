#include "tavri/ms/pipeline/Observations2Iterator.h"

#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/ObservationsIterator.h"
#include "tavri/ms/pipeline/pushClone.h"

namespace tavri::ms::pipeline {

Observations2Iterator::Observations2Iterator() { registerInput(observationsInput_, 1, ""); }

void Observations2Iterator::execute(Callback& callback) {
  callback.status(0, 0, "Collecting observations");
  pushClone(spectraOutput_, ObservationsIterator(*observationsInput_.get()));
  callback.finished();
}

}  // namespace tavri::ms::pipeline
