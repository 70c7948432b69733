/*
 * Wraps a clone of another iterator and maps each spectrum onto the base vectors of a component
 * analysis. The public constructor copies scaling, base vectors and means out of the analysis, and
 * compute() uses those copies to refresh the stored result whenever the position changes. In mode
 * NONE nothing is computed and reads go straight to the wrapped iterator.
 */
#include "tavri/ms/pipeline/ProjectionSpectraIteratorProxy.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/PCA.h"

namespace tavri::ms::pipeline {
namespace {

boost::numeric::ublas::vector<double> projectionToVector(const std::vector<double>& values) {
  boost::numeric::ublas::vector<double> out(values.size());
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

}  // namespace

ProjectionSpectraIteratorProxy::ProjectionSpectraIteratorProxy(const AbstractSpectraIterator& wrapped, Mode mode,
                                                               std::shared_ptr<ms::ComponentAnalysis> componentAnalysis)
    : wrapped_(wrapped.clone()), mode_(mode), componentAnalysis_(std::move(componentAnalysis)) {
  if (componentAnalysis_) {
    scaling_ = math::scaling::AbstractScaling(projectionToVector(componentAnalysis_->getScalingOffset()),
                                              projectionToVector(componentAnalysis_->getScalingQuotient()));
    baseVectors_ = componentAnalysis_->getBaseVectors();
    // Only a PCA centres its data; the other analyses project about zero.
    std::vector<double> means;
    if (std::dynamic_pointer_cast<PCA>(componentAnalysis_)) means = componentAnalysis_->getMeans();
    // Zeros, one per feature, let compute() subtract the means without a special case.
    means_ = means.empty() ? boost::numeric::ublas::vector<double>(baseVectors_.size1(), 0.0)
                           : projectionToVector(means);
  } else if (mode_ == Mode::SCALED || mode_ == Mode::UNSCALED) {
    throw std::invalid_argument("Projection needs a component analysis");
  }
  compute();
}

// The clone stands at the same position, so the copied result stays valid and is not computed
// again.
ProjectionSpectraIteratorProxy::ProjectionSpectraIteratorProxy(const ProjectionSpectraIteratorProxy& other)
    : ProjectionSpectraIteratorProxy(other, other.wrapped_->clone()) {}

// Takes over the result of the other iterator as it is; a caller that passes a wrapped iterator at
// another position must call compute() afterwards.
ProjectionSpectraIteratorProxy::ProjectionSpectraIteratorProxy(const ProjectionSpectraIteratorProxy& other,
                                                               std::unique_ptr<AbstractSpectraIterator> wrapped)
    : AbstractSpectraIterator(other),
      wrapped_(std::move(wrapped)),
      current_(other.current_),
      mode_(other.mode_),
      componentAnalysis_(other.componentAnalysis_),
      scaling_(other.scaling_),
      baseVectors_(other.baseVectors_),
      means_(other.means_) {}

bool ProjectionSpectraIteratorProxy::next() {
  const bool more = wrapped_->next();
  // Runs even when the wrapped iterator has reached its end, so that the last projected spectrum
  // does not linger.
  compute();
  return more;
}

const boost::numeric::ublas::vector<double>& ProjectionSpectraIteratorProxy::currentSpectrum() const {
  return mode_ == Mode::NONE ? wrapped_->currentSpectrum() : current_;
}

std::size_t ProjectionSpectraIteratorProxy::writeCurrentSpectrum(double* destination, std::size_t capacity) const {
  // Lets the wrapped iterator write directly, which can spare it filling a cache of its own.
  if (mode_ == Mode::NONE) return wrapped_->writeCurrentSpectrum(destination, capacity);
  return AbstractSpectraIterator::writeCurrentSpectrum(destination, capacity);
}

std::unique_ptr<AbstractSpectraIterator> ProjectionSpectraIteratorProxy::clone() const {
  return std::unique_ptr<AbstractSpectraIterator>(new ProjectionSpectraIteratorProxy(*this));
}

std::unique_ptr<AbstractSpectraIterator> ProjectionSpectraIteratorProxy::cloneAt(std::size_t index) const {
  std::unique_ptr<AbstractSpectraIterator> wrapped = wrapped_->cloneAt(index);
  // Null is passed on: ParallelSpectraParts takes it as a sign that the sequence cannot be split.
  if (!wrapped) return nullptr;
  std::unique_ptr<ProjectionSpectraIteratorProxy> copy(new ProjectionSpectraIteratorProxy(*this, std::move(wrapped)));
  copy->compute();
  return copy;
}

void ProjectionSpectraIteratorProxy::compute() {
  // Passed through: the wrapped iterator reads the spectrum only when it is asked for.
  if (mode_ == Mode::NONE) return;
  // A copy, because scaling and centring change the values in place.
  boost::numeric::ublas::vector<double> x = wrapped_->currentSpectrum();
  // Tested before the mode and the length, so an empty spectrum, as at the end of a sequence,
  // gives an empty result and no error.
  if (x.empty()) {
    current_ = std::move(x);
    return;
  }
  if (mode_ != Mode::SCALED && mode_ != Mode::UNSCALED) throw std::invalid_argument("Invalid projection mode");
  const std::size_t features = baseVectors_.size1();
  if (x.size() != features) {
    throw std::invalid_argument("Spectrum has " + std::to_string(x.size()) + " values, the component analysis " +
                                std::to_string(features) + " features");
  }
  if (mode_ == Mode::SCALED) {
    // An empty offset or quotient is accepted, but the means must match the feature count.
    if ((!scaling_.getOffset().empty() && scaling_.getOffset().size() != features) ||
        (!scaling_.getQuotient().empty() && scaling_.getQuotient().size() != features) || means_.size() != features) {
      throw std::invalid_argument("Scaling of the component analysis does not fit its base vectors");
    }
    scaling_.scale(x);
    // The means are subtracted after scaling, so they have to be in scaled units. UNSCALED skips
    // both steps.
    x -= means_;
  }
  // Each result value is the dot product of the spectrum with one column: 3 values and a 3 × 2
  // matrix give 2 components.
  current_ = boost::numeric::ublas::prod(x, baseVectors_);
}

}  // namespace tavri::ms::pipeline
