/*
 * Unpacks a stored component analysis into three output ports, so that later steps can work with
 * the same intervals, normalization and interval mode.
 */
#include "tavri/ms/pipeline/ComponentAnalysisReader.h"

#include <boost/numeric/interval.hpp>
#include <cstdint>

#include "tavri/Assert.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/Normalization.h"

namespace tavri::ms::pipeline {

ComponentAnalysisReader::ComponentAnalysisReader() { registerInput(componentAnalysisInput_, 1, ""); }

void ComponentAnalysisReader::execute(Callback& callback) {
  callback.status(0, 0, "Reading component analysis");
  const std::shared_ptr<ms::ComponentAnalysis> componentAnalysis = *componentAnalysisInput_.get();
  TAVRI_ASSERT_NOT_NULL(componentAnalysis);
  intervalsOutput_.push(componentAnalysis->getRanges());
  normalizationOutput_.push(componentAnalysis->getNormalization());
  // The analysis holds the mode as a plain integer, so it is translated by hand: 0 becomes
  // MAXIMUM, 1 becomes MEAN.
  const std::int32_t mode = componentAnalysis->getIntervalProcessingMode();
  if (mode == 0) {
    intervalProcessingModeOutput_.push(IntervalProcessingMode::MAXIMUM);
  } else if (mode == 1) {
    intervalProcessingModeOutput_.push(IntervalProcessingMode::MEAN);
  } else {
    // By now the intervals and the normalization have been pushed, so those two ports keep their
    // values while the mode port gets none.
    callback.error("Unknown interval processing mode");
  }
  callback.finished();
}

}  // namespace tavri::ms::pipeline
