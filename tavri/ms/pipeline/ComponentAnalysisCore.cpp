/*
 * Runs the numerical part of a component analysis on a matrix with one spectrum per column. The
 * matrix is taken from its port and scaled in place, so the steps must keep their order: noise
 * estimate where needed, then fitting the scaling, applying it, and factorising. The factorisation
 * and scaling objects are changed by this and passed on only after success.
 */
#include "tavri/ms/pipeline/ComponentAnalysisCore.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <array>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

#include "tavri/Assert.h"
#include "tavri/ForwardCallback.h"
#include "tavri/math/componentanalysis/AicPlsa.h"
#include "tavri/math/componentanalysis/NoiseVariance.h"
#include "tavri/math/scaling/IScaling.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/pipeline/observationsMatchSpots.h"

namespace tavri::ms::pipeline {

namespace {

// The noise variance of the observations placed at their spots, or false after an error.
bool componentAnalysisCoreNoise(const math::SampleMatrix& observations, const SpotList& spots,
                                const std::shared_ptr<IStorage>& storage, Callback& callback, double& variance) {
  // This has to come first: the loop below places column i at spots[i], which makes sense only if
  // the matrix and the list match. The check gets the callback, so no error is added here.
  if (!observationsMatchSpots(observations, spots, callback)) return false;
  // A null storage and a storage without registration end in the same error.
  const std::shared_ptr<Registration> registration = storage ? storage->getRegistration() : nullptr;
  if (!registration) {
    callback.error("The project has no registration");
    return false;
  }
  std::vector<std::array<double, 3>> positions(spots.size());
  double spotSize = 0.0;
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const auto coordinate = registration->getCoordinate(spots[i]);
    positions[i] = {coordinate(0), coordinate(1), coordinate(2)};
    const std::vector<double> size = registration->getSpotSize(spots[i]);
    // Only x and y count, and a size with fewer entries is accepted. The maximum runs over all
    // spots, so one large spot widens the radius for everyone.
    for (std::size_t axis = 0; axis < 2 && axis < size.size(); ++axis) spotSize = std::max(spotSize, size[axis]);
  }
  // Spot sizes of 50 x 80 and 60 x 40 give spotSize = 80 and thus a radius of 120.
  variance = math::componentanalysis::estimateNoiseVariance(observations, positions, 1.5 * spotSize);
  return true;
}

}  // namespace

ComponentAnalysisCore::ComponentAnalysisCore() {
  registerInput(factorizationInput_, 1, "ComponentAnalysis");
  registerInput(scalingInput_, 1, "Scaling");
  registerInput(observationsInput_, 1, "Observations");
  registerInput(spotsInput_, 1, "SpotList");
  registerInput(storageInput_, 1, "Storage");
}

void ComponentAnalysisCore::execute(Callback& callback) {
  callback.status(0, 0, "Calculating component analysis");
  const auto factorization = *factorizationInput_.get();
  const auto scaling = *scalingInput_.get();
  TAVRI_ASSERT_NOT_NULL(factorization);
  TAVRI_ASSERT_NOT_NULL(scaling);
  math::SampleMatrix observations = observationsInput_.takeValue();

  if (const auto aicPlsa = std::dynamic_pointer_cast<math::componentanalysis::AicPlsa>(factorization)) {
    callback.status(0, 0, "Estimating the noise");
    double variance = 0.0;
    // The helper has already dealt with the error, so leaving without a push is enough.
    if (!componentAnalysisCoreNoise(observations, *spotsInput_.get(), *storageInput_.get(), callback, variance)) {
      return;
    }
    aicPlsa->setNoiseVariance(variance);
    std::ostringstream text;
    // The classic locale keeps the decimal point whatever the global locale is: 0.0123456 is
    // reported as 0.012346, never with a comma.
    text.imbue(std::locale::classic());
    text << "Estimated noise variance: " << std::fixed << std::setprecision(6) << variance;
    callback.status(1, 8, text.str());
  }

  callback.status(0, 0, "Calculating matrix factorization");
  // Columns are spectra, so a single region analysed by its mean spectrum stops here, before the
  // scaling is fitted.
  if (observations.size2() <= 1) {
    callback.error("scaling needs more than 1 Spectrum");
    return;
  }
  scaling->fit(observations);
  scaling->scale(observations);
  ForwardCallback forward(callback, 0, 0);
  // factorize leaves its argument unchanged: the scaled matrix itself serves, no further copy.
  if (!factorization->factorize(observations, forward)) {
    // An error already reported is kept, and a cancelled run is not turned into a failure; only a
    // silent refusal gets this general message.
    if (!callback.hasError() && !callback.isCancelled()) callback.error("The matrix factorization failed");
    return;
  }
  factorizationOutput_.push(factorization);
  scalingOutput_.push(scaling);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
