#pragma once

#include "tavri/math/classification/DecisionFunctionTable.h"
#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/SvmModel.h"

namespace tavri::math::classification {

/// Assigns a sample to the group whose decision function gives the greatest value.
class SvmClassifier : public IClassifier {
public:
  /// Takes over a trained table; scaling may be empty.
  SvmClassifier(DecisionFunctionTable table, std::shared_ptr<scaling::IScaling> scaling);
  /// Builds the table from the binary models; the scaling is the model's.
  explicit SvmClassifier(const SvmModel& model);

  std::vector<std::uint64_t> classify(const SampleMatrix& samples) const override;
  /// Ties go to the lowest group; an empty table or values that are all not numbers give 0.
  std::uint64_t classify(const boost::numeric::ublas::vector<double>& sample) const override;

  /// The value of every function for the scaled sample, in ascending group order.
  std::vector<double> getScores(const boost::numeric::ublas::vector<double>& sample) const;
  /// Features x groups: column k is sum_i alpha_i * basis_i of the k-th group's function.
  boost::numeric::ublas::matrix<double> getWeights() const { return table_.getWeights(); }
  std::size_t getNumberOfGroups() const { return table_.size(); }

private:
  std::uint64_t bestGroup(const boost::numeric::ublas::vector<double>& scaledSample) const;
  std::size_t expectedFeatures(std::size_t given) const;

  DecisionFunctionTable table_;
  std::vector<std::uint64_t> groups_;
};

}  // namespace tavri::math::classification
