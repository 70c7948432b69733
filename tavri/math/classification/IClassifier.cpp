/*
 * Prepares samples for scoring by checking their feature count against the model and then applying
 * the scaling, if there is one. The matrix copy goes through the in-place variant, so both follow
 * the same rules. Classifying column by column does no scaling of its own and leaves each column
 * to the virtual single-sample classify.
 */
#include "tavri/math/classification/IClassifier.h"

#include <stdexcept>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::classification {

namespace {

// A sample of the wrong length would be read past its end by the scaling and the scores.
void classifierCheckFeatures(std::size_t actual, std::size_t expected) {
  if (actual != expected) throw std::invalid_argument("Number of features does not match the model");
}

}  // namespace

boost::numeric::ublas::vector<double> IClassifier::scaledCopy(const boost::numeric::ublas::vector<double>& sample,
                                                              std::size_t features) const {
  classifierCheckFeatures(sample.size(), features);
  boost::numeric::ublas::vector<double> copy(sample);
  if (scaling_) scaling_->scale(copy);
  return copy;
}

SampleMatrix IClassifier::scaledCopy(const SampleMatrix& samples, std::size_t features) const {
  SampleMatrix copy(samples);
  scaleInPlace(copy, features);
  return copy;
}

void IClassifier::scaleInPlace(SampleMatrix& samples, std::size_t features) const {
  // Without columns there is no sample to misread, so the row count is ignored: a 0 x 0 matrix
  // passes for a model of 5 features.
  if (samples.size2() > 0) classifierCheckFeatures(samples.size1(), features);
  if (scaling_) scaling_->scale(samples);
}

std::vector<std::uint64_t> IClassifier::classifyEachColumn(const SampleMatrix& samples) const {
  std::vector<std::uint64_t> result;
  result.reserve(samples.size2());
  for (std::size_t j = 0; j < samples.size2(); ++j) {
    const boost::numeric::ublas::vector<double> sample = boost::numeric::ublas::column(samples, j);
    result.push_back(classify(sample));
  }
  return result;
}

}  // namespace tavri::math::classification
