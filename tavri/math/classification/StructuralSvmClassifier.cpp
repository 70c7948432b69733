/*
 * Scores a sample by the inner product with each group's weight block and returns the index of the
 * best block. The number of groups and features comes from the model's parameters, which are
 * checked against the weights on each single-sample call before a weight is read.
 */
#include "tavri/math/classification/StructuralSvmClassifier.h"

#include <stdexcept>

#include <boost/numeric/ublas/vector_proxy.hpp>

namespace tavri::math::classification {

namespace ublas = boost::numeric::ublas;

namespace {

struct StructuralSvmShape {
  std::size_t groups;
  std::size_t features;
};

StructuralSvmShape structuralSvmShape(const StructuralSvmModel& model) {
  const std::vector<double>& parameters = model.getParameters();
  if (parameters.size() < 2) throw std::out_of_range("Structural SVM model needs two parameters");
  // Converting a negative or huge double to an index is undefined.
  for (std::size_t i = 0; i < 2; ++i) {
    // Written as a negated condition so that not-a-number, which fails both comparisons, is
    // refused as well.
    if (!(parameters[i] >= 0.0 && parameters[i] < 9e15)) {
      throw std::out_of_range("Structural SVM model has invalid parameters");
    }
  }
  const StructuralSvmShape shape{static_cast<std::size_t>(parameters[0]), static_cast<std::size_t>(parameters[1])};
  // classify() slices the weights up to element groups * features: 3 groups with 4 features need
  // 12 weights. Surplus weights are accepted and not read.
  if (model.getWeights().size() < shape.groups * shape.features) {
    throw std::out_of_range("Structural SVM model has fewer weights than groups times features");
  }
  return shape;
}

}  // namespace

StructuralSvmClassifier::StructuralSvmClassifier(const StructuralSvmModel& model)
    : IClassifier(model.getScaling()), model_(model) {}

std::vector<std::uint64_t> StructuralSvmClassifier::classify(const SampleMatrix& samples) const {
  return classifyEachColumn(samples);
}

std::uint64_t StructuralSvmClassifier::classify(const ublas::vector<double>& sample) const {
  const StructuralSvmShape shape = structuralSvmShape(model_);
  const ublas::vector<double> scaled = scaledCopy(sample, shape.features);
  const ublas::vector<double>& weights = model_.getWeights();
  // Starting at 0 means that only a positive score can win: scores of -1, 0 and -3 leave noGroup.
  double best = 0.0;
  std::uint64_t group = noGroup;
  for (std::size_t k = 0; k < shape.groups; ++k) {
    const double score =
        ublas::inner_prod(ublas::subrange(weights, k * shape.features, (k + 1) * shape.features), scaled);
    if (score > best) {
      best = score;
      group = k;
    }
  }
  return group;
}

}  // namespace tavri::math::classification
