#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>  // for the weights
#include <boost/numeric/ublas/vector.hpp>  // for the sample type

#include "tavri/math/SampleMatrix.h"
#include "tavri/math/classification/SvmModel.h"

namespace tavri::math::classification {

/// The radial-basis decision functions of a one-group-against-the-rest SVM, one per group,
/// ordered by ascending group. Keeps the SVM library behind this class: all its inputs and
/// outputs are already scaled.
class DecisionFunctionTable {
public:
  DecisionFunctionTable();
  /// One function per binary model, under the model's own group; a later model with the same
  /// group replaces an earlier one. Throws std::invalid_argument when a binary model has not
  /// one alpha per basis vector or when the basis vectors differ in length.
  explicit DecisionFunctionTable(const SvmModel& model);
  DecisionFunctionTable(const DecisionFunctionTable& other);
  DecisionFunctionTable& operator=(const DecisionFunctionTable& other);
  DecisionFunctionTable(DecisionFunctionTable&&) noexcept;
  DecisionFunctionTable& operator=(DecisionFunctionTable&&) noexcept;
  ~DecisionFunctionTable();

  /// Trains one kernel ridge regression function per distinct group (that group +1, all others
  /// -1) on the columns of samples. The kernel width is 1.5 over the mean squared distance
  /// between at most 2000 randomly chosen samples. Throws std::invalid_argument when the groups
  /// do not match the columns or when those samples do not differ; errors of the SVM library
  /// pass through.
  static DecisionFunctionTable train(const SampleMatrix& samples, const std::vector<std::uint64_t>& groups);

  /// The groups in ascending order.
  std::vector<std::uint64_t> getGroups() const;
  /// One binary model per function, in ascending group order.
  std::vector<BinarySvmModel> getBinaryModels() const;
  std::size_t size() const;
  /// The length of the basis vectors; none while no function has a basis vector.
  std::optional<std::size_t> getNumberOfFeatures() const;

  /// The value of every function for a sample, in ascending group order.
  std::vector<double> evaluate(const boost::numeric::ublas::vector<double>& sample) const;
  /// Features x functions: column k is sum_i alpha_i * basis_i of the k-th function.
  boost::numeric::ublas::matrix<double> getWeights() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavri::math::classification
