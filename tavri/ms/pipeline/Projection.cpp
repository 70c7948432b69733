/*
 * Turns the spectra, the mode and, where the mode needs it, the component analysis into a
 * projecting iterator, and pushes that. Spectra after the current one are projected only as the
 * iterator is advanced.
 */
#include "tavri/ms/pipeline/Projection.h"

#include "tavri/Assert.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/pipeline/pushClone.h"

namespace tavri::ms::pipeline {

namespace {

bool projectionNeedsComponents(ProjectionSpectraIteratorProxy::Mode mode) {
  return mode == ProjectionSpectraIteratorProxy::Mode::SCALED || mode == ProjectionSpectraIteratorProxy::Mode::UNSCALED;
}

}  // namespace

Projection::Projection() {
  registerInput(spectraInput_, 1, "");
  registerInput(modeInput_, 1, "");
  registerInput(componentAnalysisInput_, 0, "");
}

// An empty mode input counts as ready here, since the check of mandatory inputs already reports
// it.
bool Projection::isExecutable() const {
  return !(modeInput_.hasValue() && projectionNeedsComponents(*modeInput_.get()) &&
           !componentAnalysisInput_.hasValue());
}

void Projection::execute(Callback& callback) {
  callback.status(0, 0, "Projecting");
  const std::unique_ptr<AbstractSpectraIterator>& spectra = *spectraInput_.get();
  TAVRI_ASSERT_NOT_NULL(spectra);
  const ProjectionSpectraIteratorProxy::Mode mode = *modeInput_.get();
  const std::shared_ptr<ms::ComponentAnalysis> componentAnalysis =
      projectionNeedsComponents(mode) ? *componentAnalysisInput_.get() : nullptr;
  // Construction projects the current spectrum, so a spectrum of the wrong length throws here,
  // before the push.
  const ProjectionSpectraIteratorProxy projected(*spectra, mode, componentAnalysis);
  pushClone(projectedSpectraOutput_, projected);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
