/*
 * Chooses a pLSA component count by fitting the largest model first, then growing from two
 * components. The first fit's log-likelihood serves as the ceiling for the smaller fits, so the
 * penalty alone can end the search early. One Plsa object does all fits, so winning factors are
 * copied out before the next fit replaces them.
 */
#include "tavri/math/componentanalysis/AicPlsa.h"

#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/componentanalysis/FactorizationSteps.h"

namespace tavri::math::componentanalysis {

namespace {

// Six decimals whatever the process locale.
std::string aicPlsaNumber(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << value;
  return text.str();
}

}  // namespace

AicPlsa::AicPlsa(std::uint64_t maxComponents, double tolerance, std::uint64_t maxIterations)
    : maxComponents_(maxComponents),
      plsa_(maxComponents, tolerance, maxIterations, RANDOM_INITIALIZATION) {}

bool AicPlsa::factorize(const SampleMatrix& data, Callback& callback) {
  requireNonEmptyData(data);
  const double entries = static_cast<double>(data.size1()) * static_cast<double>(data.size2());
  const double parametersPerComponent = static_cast<double>(data.size1()) + static_cast<double>(data.size2());

  callback.status(0, 0, "Calculating stopping bound");
  plsa_.setComponents(maxComponents_);
  if (!plsa_.factorize(data, callback)) return false;
  const double maxLogLikelihood = plsa_.getLogLikelihood();
  callback.status(0, 0, "Maximal log-likelihood: " + aicPlsaNumber(maxLogLikelihood));
  callback.status(0, 0, "Iterating");

  SampleMatrix bestW = plsa_.getLoadings();
  SampleMatrix bestH = plsa_.getScores();
  double best = std::numeric_limits<double>::max();
  // Starts at two components, matching i. For 10 x 6 data that is 32 parameters, leaving 60 - 32 -
  // 1 = 27 free entries; three components leave 11, and four give -5, hence an infinite penalty.
  double parameters = 2.0 * parametersPerComponent;
  for (std::uint64_t i = 2; i < maxComponents_; ++i) {
    plsa_.setComponents(i);
    if (!plsa_.factorize(data, callback)) return false;
    const double logLikelihood = plsa_.getLogLikelihood();
    // The small-sample correction is unbounded once the parameters reach the data entries.
    const double freeEntries = entries - parameters - 1.0;
    const double penalty = freeEntries > 0.0
                               ? parameters * ((parameters + 1.0) / freeEntries + noiseVariance_)
                               : std::numeric_limits<double>::infinity();
    const double criterion = penalty - logLikelihood;
    if (criterion < best) {
      best = criterion;
      bestW = plsa_.getLoadings();
      bestH = plsa_.getScores();
    }
    // The lowest criterion this penalty allows if no fit exceeds maxLogLikelihood.
    const double bound = penalty - maxLogLikelihood;
    callback.status(0, 0, "Check for penalty bound " + aicPlsaNumber(bound) + " > AICc " + aicPlsaNumber(best));
    if (callback.progress(0.0)) return false;
    parameters += parametersPerComponent;
    // The penalty grows with the parameters, so once best is at or below the bound, larger counts
    // cannot beat it. An infinite or NaN bound also stops here.
    if (!(best > bound)) break;
  }

  // Reached only without cancellation, so an early return leaves the previous factors intact.
  w_ = std::move(bestW);
  h_ = std::move(bestH);
  callback.finished();
  return true;
}

}  // namespace tavri::math::componentanalysis
