/*
 * Extracts the target value of a normalization as a plain number.
 */
#include "tavri/ms/pipeline/NormalizationReader.h"

#include "tavri/ms/Normalization.h"

namespace tavri::ms::pipeline {

NormalizationReader::NormalizationReader() { registerInput(normalizationInput_, 1, ""); }

void NormalizationReader::execute(Callback& callback) {
  const std::shared_ptr<Normalization> normalization = *normalizationInput_.get();
  // The held pointer may be null; 1.0 is also what ModelReader uses when no target is stored.
  targetValueOutput_.push(normalization ? normalization->getTargetValue() : 1.0);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
