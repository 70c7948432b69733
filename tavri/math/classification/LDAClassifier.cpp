#include "tavri/math/classification/LDAClassifier.h"

#include <algorithm>
#include <limits>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::classification {

namespace ublas = boost::numeric::ublas;

namespace {

// Columns scaled at a time: a few MB for a thousand features, however many samples there are.
constexpr std::size_t kLdaClassifierBlockColumns = 256;

}  // namespace

LDAClassifier::LDAClassifier(const LDAModel& model) : IClassifier(model.getScaling()), model_(model) {}

std::vector<std::uint64_t> LDAClassifier::classify(const SampleMatrix& samples) const {
  const ublas::matrix<double> scores = getScores(samples);
  std::vector<std::uint64_t> groups(samples.size2());
  for (std::size_t j = 0; j < groups.size(); ++j) groups[j] = bestGroup(scores, j);
  return groups;
}

std::uint64_t LDAClassifier::classify(const ublas::vector<double>& sample) const {
  const ublas::vector<double> scores = getScores(sample);
  return bestOf(scores.empty() ? nullptr : &scores[0], scores.size(), 1);
}

std::uint64_t LDAClassifier::bestGroup(const ublas::matrix<double>& scores, std::size_t sample) {
  // Row-major: the scores of one sample lie a row apart.
  return bestOf(scores.size1() == 0 ? nullptr : &scores(0, sample), scores.size1(), scores.size2());
}

std::uint64_t LDAClassifier::bestOf(const double* scores, std::size_t count, std::size_t stride) {
  // Starting below every number keeps a not-a-number score of group 0 from winning.
  double best = -std::numeric_limits<double>::infinity();
  std::uint64_t group = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (scores[k * stride] > best) {
      best = scores[k * stride];
      group = k;
    }
  }
  return group;
}

ublas::vector<double> LDAClassifier::getScores(const ublas::vector<double>& sample) const {
  const ublas::vector<double> scaled = scaledCopy(sample, getNumberOfFeatures());
  ublas::vector<double> scores(getNumberOfGroups());
  if (!scores.empty()) scoresOfScaled(scaled.empty() ? nullptr : &scaled[0], &scores[0], 1);
  return scores;
}

ublas::matrix<double> LDAClassifier::getScores(const SampleMatrix& samples) const {
  const std::size_t d = getNumberOfFeatures();
  const std::size_t n = samples.size2();
  ublas::matrix<double> scores(getNumberOfGroups(), n);
  SampleMatrix block;
  for (std::size_t first = 0; first < n; first += kLdaClassifierBlockColumns) {
    const std::size_t count = std::min(kLdaClassifierBlockColumns, n - first);
    block.resize(samples.size1(), count, false);
    // Column-major both: the block's columns are one contiguous run of the samples.
    const auto begin = samples.data().begin() + first * samples.size1();
    std::copy(begin, begin + count * samples.size1(), block.data().begin());
    scaleInPlace(block, d);
    if (scores.size1() == 0) continue;
    for (std::size_t j = 0; j < count; ++j) {
      scoresOfScaled(d == 0 ? nullptr : &block(0, j), &scores(0, first + j), n);
    }
  }
  return scores;
}

void LDAClassifier::scoresOfScaled(const double* scaled, double* scores, std::size_t stride) const {
  // Summed in feature order and the constant added last, so one sample and a block agree exactly.
  const ublas::matrix<double>& coefficients = model_.getCoefficients();
  const ublas::vector<double>& constants = model_.getConstants();
  const std::size_t d = getNumberOfFeatures();
  for (std::size_t k = 0; k < constants.size(); ++k) {
    const double* row = d == 0 ? nullptr : &coefficients(k, 0);
    double sum = 0.0;
    for (std::size_t i = 0; i < d; ++i) sum += row[i] * scaled[i];
    scores[k * stride] = sum + constants[k];
  }
}

ublas::matrix<double> LDAClassifier::getCoefficients() const { return ublas::trans(model_.getCoefficients()); }

}  // namespace tavri::math::classification
