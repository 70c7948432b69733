#include "tavri/math/classification/LDAClassifier.h"

#include <limits>

namespace tavri::math::classification {

namespace ublas = boost::numeric::ublas;

LDAClassifier::LDAClassifier(const LDAModel& model) : IClassifier(model.getScaling()), model_(model) {}

std::vector<std::uint64_t> LDAClassifier::classify(const SampleMatrix& samples) const {
  return classifyEachColumn(samples);
}

std::uint64_t LDAClassifier::classify(const ublas::vector<double>& sample) const {
  const ublas::vector<double> scores = getScores(sample);
  // Starting below every number keeps a not-a-number score of group 0 from winning.
  double best = -std::numeric_limits<double>::infinity();
  std::uint64_t group = 0;
  for (std::size_t k = 0; k < scores.size(); ++k) {
    if (scores[k] > best) {
      best = scores[k];
      group = k;
    }
  }
  return group;
}

ublas::vector<double> LDAClassifier::getScores(const ublas::vector<double>& sample) const {
  const ublas::vector<double> scaled = scaledCopy(sample, model_.getCoefficients().size2());
  return ublas::prod(model_.getCoefficients(), scaled) + model_.getConstants();
}

ublas::matrix<double> LDAClassifier::getCoefficients() const { return ublas::trans(model_.getCoefficients()); }

}  // namespace tavri::math::classification
