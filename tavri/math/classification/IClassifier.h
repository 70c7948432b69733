#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/SampleMatrix.h"
#include "tavri/math/scaling/IScaling.h"

namespace tavri::math::classification {

/// Assigns groups to unscaled samples. Concrete classifiers keep their own copy of what they
/// need and never change after construction, so they may be shared between threads.
class IClassifier {
public:
  virtual ~IClassifier() = default;
  /// One group per column of samples (d rows), in column order.
  virtual std::vector<std::uint64_t> classify(const SampleMatrix& samples) const = 0;
  /// The group of one sample of d features.
  virtual std::uint64_t classify(const boost::numeric::ublas::vector<double>& sample) const = 0;

  const std::shared_ptr<scaling::IScaling>& getScaling() const { return scaling_; }

protected:
  /// scaling: applied to every sample before scoring; may be empty.
  explicit IClassifier(std::shared_ptr<scaling::IScaling> scaling) : scaling_(std::move(scaling)) {}

  /// A scaled copy of the sample; throws std::invalid_argument when its length is not the
  /// expected number of features.
  boost::numeric::ublas::vector<double> scaledCopy(const boost::numeric::ublas::vector<double>& sample,
                                                   std::size_t features) const;
  /// A scaled copy of the samples, checked as above.
  SampleMatrix scaledCopy(const SampleMatrix& samples, std::size_t features) const;
  /// The samples scaled where they are, checked as above.
  void scaleInPlace(SampleMatrix& samples, std::size_t features) const;
  /// The single-sample classify of every column, in column order.
  std::vector<std::uint64_t> classifyEachColumn(const SampleMatrix& samples) const;

  std::shared_ptr<scaling::IScaling> scaling_;
};

}  // namespace tavri::math::classification
