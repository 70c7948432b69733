/*
 * Scales samples, evaluates one decision function per group through the table and picks the group
 * with the greatest value. classify() and getScores() do the scaling, and bestGroup() expects it
 * done, so a sample must not be scaled again on the way. groups_ is read from the table at
 * construction and turns a function's position into its group number.
 */
#include "tavri/math/classification/SvmClassifier.h"

#include <limits>

#include <boost/numeric/ublas/matrix_proxy.hpp>

namespace tavri::math::classification {

namespace ublas = boost::numeric::ublas;

// groups_ is read from the member table_, since the parameter has been moved from by then; table_
// must therefore stay declared before groups_.
SvmClassifier::SvmClassifier(DecisionFunctionTable table, std::shared_ptr<scaling::IScaling> scaling)
    : IClassifier(std::move(scaling)), table_(std::move(table)), groups_(table_.getGroups()) {}

SvmClassifier::SvmClassifier(const SvmModel& model)
    : IClassifier(model.getScaling()), table_(model), groups_(table_.getGroups()) {}

std::vector<std::uint64_t> SvmClassifier::classify(const SampleMatrix& samples) const {
  const SampleMatrix scaled = scaledCopy(samples, expectedFeatures(samples.size1()));
  std::vector<std::uint64_t> result;
  result.reserve(scaled.size2());
  for (std::size_t j = 0; j < scaled.size2(); ++j) result.push_back(bestGroup(ublas::column(scaled, j)));
  return result;
}

std::uint64_t SvmClassifier::classify(const ublas::vector<double>& sample) const {
  return bestGroup(scaledCopy(sample, expectedFeatures(sample.size())));
}

std::vector<double> SvmClassifier::getScores(const ublas::vector<double>& sample) const {
  return table_.evaluate(scaledCopy(sample, expectedFeatures(sample.size())));
}

std::uint64_t SvmClassifier::bestGroup(const ublas::vector<double>& scaledSample) const {
  const std::vector<double> values = table_.evaluate(scaledSample);
  // Minus infinity lets negative values win: -0.7, -0.2 and -0.9 for groups 2, 5 and 9 give 5.
  // Not-a-number never compares greater and is passed over.
  double best = -std::numeric_limits<double>::infinity();
  std::uint64_t group = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (values[k] > best) {
      best = values[k];
      group = groups_[k];
    }
  }
  return group;
}

// Functions without basis vectors do not fix a length; any sample fits them.
std::size_t SvmClassifier::expectedFeatures(std::size_t given) const {
  return table_.getNumberOfFeatures().value_or(given);
}

}  // namespace tavri::math::classification
