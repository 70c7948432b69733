#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/SampleMatrix.h"
#include "tavri/math/classification/AbstractClassificationModel.h"
#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/scaling/IScaling.h"

namespace tavri::math::classification {

/// Learns a model from labelled samples. Used by one thread at a time.
class ITrainer {
public:
  virtual ~ITrainer() = default;

  /// Trains on a scaled copy of data (one column per sample) with one group per column,
  /// numbered from 0. The scaling is only applied, never fitted, and must not be empty.
  /// Returns the trainer's own model, valid until the next train; callers that keep it copy it.
  /// On success the trainer's classifier is replaced; a failed train keeps the previous one.
  virtual AbstractClassificationModel& train(const SampleMatrix& data, const std::vector<std::uint64_t>& groups,
                                             const boost::numeric::ublas::vector<double>& priors,
                                             std::shared_ptr<scaling::IScaling> scaling) = 0;

  /// The classifier of the last successful train (the same object until the next one);
  /// empty before the first.
  virtual std::shared_ptr<IClassifier> getClassifier() const { return classifier_; }

protected:
  std::shared_ptr<IClassifier> classifier_;
};

}  // namespace tavri::math::classification
