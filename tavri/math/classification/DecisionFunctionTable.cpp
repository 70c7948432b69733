/*
 * Holds one kernel decision function per group and converts between the SVM library's types and
 * the program's own matrices and models. A table is filled either by training on samples or by
 * rebuilding functions from a stored model; both ways end in the same map. Evaluation, export and
 * weights all walk that map, so value k, model k and weight column k belong to the k-th smallest
 * group. Samples arrive as matrix columns, whereas basis vectors are kept as matrix rows.
 */
#include "tavri/math/classification/DecisionFunctionTable.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include <boost/numeric/ublas/matrix_proxy.hpp>

// The SVM library's headers are expensive: this is the only file of the SVM that includes them.
#include <dlib/statistics/random_subset_selector.h>
#include <dlib/svm/feature_ranking.h>
#include <dlib/svm/function.h>
#include <dlib/svm/kernel.h>
#include <dlib/svm/krr_trainer.h>
#include <dlib/svm/one_vs_all_trainer.h>

#include "tavri/math/classification/RandomSeed.h"

namespace tavri::math::classification {

namespace ublas = boost::numeric::ublas;

namespace {

using DlibSample = dlib::matrix<double, 0, 1>;
using RbfKernel = dlib::radial_basis_kernel<DlibSample>;
using RbfFunction = dlib::decision_function<RbfKernel>;

// The kernel width is estimated on at most this many samples, which bounds its cost.
constexpr unsigned long decisionFunctionTableGammaSubsetSize = 2000;

DlibSample toDlibSample(const ublas::vector<double>& sample) {
  DlibSample result(static_cast<long>(sample.size()));
  for (std::size_t i = 0; i < sample.size(); ++i) result(static_cast<long>(i)) = sample[i];
  return result;
}

std::vector<DlibSample> toDlibSamples(const SampleMatrix& samples) {
  std::vector<DlibSample> result;
  result.reserve(samples.size2());
  for (std::size_t j = 0; j < samples.size2(); ++j) result.push_back(toDlibSample(ublas::column(samples, j)));
  return result;
}

std::vector<DlibSample> rowsToDlibSamples(const ublas::matrix<double>& rows) {
  std::vector<DlibSample> result;
  result.reserve(rows.size1());
  for (std::size_t i = 0; i < rows.size1(); ++i) result.push_back(toDlibSample(ublas::row(rows, i)));
  return result;
}

double decisionFunctionTableMeanSquaredDistance(const std::vector<DlibSample>& samples) {
  // dlib's selector has a fixed default seed, so the same input gives the same subset.
  if (const std::optional<std::uint32_t> seed = RandomSeed::getFixed()) {
    // A subset is drawn only above 2000 samples; up to that number all of them are used and the
    // seed has no influence on the choice.
    return dlib::compute_mean_squared_distance(
        dlib::randomly_subsample(samples, decisionFunctionTableGammaSubsetSize, *seed));
  }
  return dlib::compute_mean_squared_distance(dlib::randomly_subsample(samples, decisionFunctionTableGammaSubsetSize));
}

}  // namespace

struct DecisionFunctionTable::Impl {
  // The key order of this map is what gives all results their ascending group order.
  std::map<std::uint64_t, RbfFunction> functions;
};

DecisionFunctionTable::DecisionFunctionTable() : impl_(std::make_unique<Impl>()) {}

// Delegating to the default constructor first makes impl_ exist before the loop fills it.
DecisionFunctionTable::DecisionFunctionTable(const SvmModel& model) : DecisionFunctionTable() {
  std::optional<std::size_t> features;
  for (const BinarySvmModel& binary : model.getBinaryModels()) {
    const ublas::matrix<double>& basis = binary.getBasisVectors();
    // getWeights and getBinaryModels read alpha(i) for each basis vector, so the two counts have
    // to agree from the start.
    if (binary.getAlphas().size() != basis.size1()) {
      throw std::invalid_argument("Binary SVM model needs one alpha per basis vector");
    }
    // A model without basis vectors says nothing about the feature count, so it is left out of the
    // comparison: widths 5, none, 5 pass, while 5, none, 4 throw at the third model.
    if (basis.size1() > 0) {
      if (features && *features != basis.size2()) {
        throw std::invalid_argument("Binary SVM models differ in their number of features");
      }
      features = basis.size2();
    }
    const std::vector<DlibSample> basisVectors = rowsToDlibSamples(basis);
    // The library subtracts its offset from the kernel sum, so beta takes effect as sum_i alpha_i
    // * k(basis_i, x) - beta.
    impl_->functions[binary.getGroup()] =
        RbfFunction(toDlibSample(binary.getAlphas()), binary.getBeta(), RbfKernel(binary.getGamma()),
                    dlib::mat(basisVectors));
  }
}

DecisionFunctionTable::DecisionFunctionTable(const DecisionFunctionTable& other)
    : impl_(std::make_unique<Impl>(*other.impl_)) {}

DecisionFunctionTable& DecisionFunctionTable::operator=(const DecisionFunctionTable& other) {
  // The new Impl is complete before the old one is released, so a copy that throws leaves this
  // table unchanged.
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}

// The moves and the destructor are defaulted here because unique_ptr needs the complete Impl to
// delete it. A moved-from table has an empty impl_ and may only be assigned to or destroyed.
DecisionFunctionTable::DecisionFunctionTable(DecisionFunctionTable&&) noexcept = default;
DecisionFunctionTable& DecisionFunctionTable::operator=(DecisionFunctionTable&&) noexcept = default;
DecisionFunctionTable::~DecisionFunctionTable() = default;

DecisionFunctionTable DecisionFunctionTable::train(const SampleMatrix& samples,
                                                   const std::vector<std::uint64_t>& groups) {
  // The SVM library does not check this outside its debug build.
  if (groups.size() != samples.size2()) {
    throw std::invalid_argument("Size of groups does not match size of training");
  }
  const std::vector<DlibSample> dlibSamples = toDlibSamples(samples);
  const double meanSquaredDistance = decisionFunctionTableMeanSquaredDistance(dlibSamples);
  // Fewer than two samples, or only equal ones, would make the kernel width infinite.
  if (!(meanSquaredDistance > 0.0)) {
    // The negated comparison also rejects a distance that is not a number, which a plain test for
    // <= 0 would let through.
    throw std::invalid_argument("Cannot train SVM: need at least two different training samples");
  }
  // The kernel is exp(-gamma * squared distance), so two samples at exactly the mean squared
  // distance get exp(-1.5), about 0.22, whatever the units of the features. A mean of 6 gives
  // gamma 0.25.
  const double gamma = 1.5 / meanSquaredDistance;

  dlib::krr_trainer<RbfKernel> binaryTrainer;
  // No regularisation strength is set, so the trainer chooses it by leave-one-out
  // cross-validation; with this call it compares the candidates by misclassification rather than
  // by squared error.
  binaryTrainer.use_classification_loss_for_loo_cv();
  binaryTrainer.set_kernel(RbfKernel(gamma));

  dlib::one_vs_all_trainer<dlib::any_trainer<DlibSample>, std::uint64_t> trainer;
  trainer.set_trainer(binaryTrainer);
  // Each distinct group is trained against all the others, so two groups still give two functions.
  const auto trained = trainer.train(dlibSamples, groups);

  DecisionFunctionTable table;
  for (const auto& [group, function] : trained.get_binary_decision_functions()) {
    // The trainer returns its functions type-erased. The cast succeeds because binaryTrainer uses
    // the same kernel type; changing one without the other makes it throw.
    table.impl_->functions[group] = function.cast_to<RbfFunction>();
  }
  return table;
}

std::vector<std::uint64_t> DecisionFunctionTable::getGroups() const {
  std::vector<std::uint64_t> groups;
  for (const auto& entry : impl_->functions) groups.push_back(entry.first);
  return groups;
}

std::vector<BinarySvmModel> DecisionFunctionTable::getBinaryModels() const {
  std::vector<BinarySvmModel> models;
  for (const auto& [group, function] : impl_->functions) {
    const long count = function.basis_vectors.size();
    // basis_vectors(0) exists only when there is a basis vector. An empty function is exported
    // with a 0 x 0 basis, which the constructor from a model accepts again.
    const long features = count > 0 ? function.basis_vectors(0).size() : 0;
    ublas::vector<double> alphas(static_cast<std::size_t>(count));
    ublas::matrix<double> basis(static_cast<std::size_t>(count), static_cast<std::size_t>(features));
    for (long i = 0; i < count; ++i) {
      alphas[static_cast<std::size_t>(i)] = function.alpha(i);
      for (long f = 0; f < features; ++f) {
        basis(static_cast<std::size_t>(i), static_cast<std::size_t>(f)) = function.basis_vectors(i)(f);
      }
    }
    models.emplace_back(alphas, basis, function.b, function.kernel_function.gamma, group);
  }
  return models;
}

std::size_t DecisionFunctionTable::size() const { return impl_->functions.size(); }

// The first function with a basis vector can speak for all: the constructor enforces a common
// length, and train takes all samples from one matrix.
std::optional<std::size_t> DecisionFunctionTable::getNumberOfFeatures() const {
  for (const auto& entry : impl_->functions) {
    if (entry.second.basis_vectors.size() > 0) return entry.second.basis_vectors(0).size();
  }
  return std::nullopt;
}

// The length of the sample is not checked here; callers must pass as many features as the basis
// vectors have.
std::vector<double> DecisionFunctionTable::evaluate(const ublas::vector<double>& sample) const {
  const DlibSample x = toDlibSample(sample);
  std::vector<double> values;
  values.reserve(impl_->functions.size());
  for (const auto& entry : impl_->functions) values.push_back(entry.second(x));
  return values;
}

ublas::matrix<double> DecisionFunctionTable::getWeights() const {
  const std::size_t features = getNumberOfFeatures().value_or(0);
  ublas::matrix<double> weights(features, impl_->functions.size(), 0.0);
  std::size_t column = 0;
  for (const auto& entry : impl_->functions) {
    const RbfFunction& function = entry.second;
    for (long i = 0; i < function.basis_vectors.size(); ++i) {
      for (std::size_t f = 0; f < features; ++f) {
        // Alphas 2 and -1 with basis vectors (1, 3) and (4, 0) give the column (-2, 6). A function
        // without basis vectors keeps its zero column. As the kernel is radial, these sums do not
        // reproduce the values of evaluate.
        weights(f, column) += function.alpha(i) * function.basis_vectors(i)(static_cast<long>(f));
      }
    }
    ++column;
  }
  return weights;
}

}  // namespace tavri::math::classification
