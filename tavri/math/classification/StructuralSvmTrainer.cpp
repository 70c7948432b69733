/*
 * Scales a copy of the samples, poses the multi-group problem to dlib's cutting-plane solver and
 * repacks the solution as a model and a classifier. The problem class answers the solver's
 * questions: the joint vector of a sample's true group and, for the current weights, the group
 * that most violates the margin. Group numbers serve directly as block numbers, which is why
 * train() has countGroups() check them before the problem is built.
 */
#include "tavri/math/classification/StructuralSvmTrainer.h"

#include <stdexcept>

// The solver's headers are expensive: this is the only file that includes them.
#include <dlib/optimization/optimization_oca.h>
#include <dlib/svm/structural_svm_problem.h>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Assert.h"
#include "tavri/math/classification/StructuralSvmClassifier.h"
#include "tavri/math/classification/countGroups.h"

namespace tavri::math::classification {

namespace {

using StructuralSvmVector = dlib::matrix<double, 0, 1>;

// Joint feature vector Psi(x, k): g blocks of d values, all zero except block k, which holds x,
// so that w . Psi(x, k) is the score of group k.
class StructuralSvmClassClassifierProblem
    : public dlib::structural_svm_problem<StructuralSvmVector, StructuralSvmVector> {
public:
  // Samples are the columns of the matrix and features its rows; each column becomes one dlib
  // column vector.
  StructuralSvmClassClassifierProblem(const SampleMatrix& samples, const std::vector<std::uint64_t>& groups,
                                      std::uint64_t groupCount)
      : groupCount_(static_cast<long>(groupCount)),
        featureCount_(static_cast<long>(samples.size1())),
        groups_(groups) {
    samples_.reserve(samples.size2());
    for (std::size_t j = 0; j < samples.size2(); ++j) {
      StructuralSvmVector sample(featureCount_);
      for (long i = 0; i < featureCount_; ++i) sample(i) = samples(static_cast<std::size_t>(i), j);
      samples_.push_back(sample);
    }
  }

  StructuralSvmVector makeJointFeatureVector(const StructuralSvmVector& sample, std::uint64_t group) const {
    StructuralSvmVector psi = dlib::zeros_matrix<double>(get_num_dimensions(), 1);
    // A dlib range includes both ends, hence the - 1: with 4 features, group 2 fills rows 8 to 11.
    // This needs at least one feature and a group below groupCount_.
    dlib::set_rowm(psi, dlib::range(static_cast<long>(group) * featureCount_,
                                    (static_cast<long>(group) + 1) * featureCount_ - 1)) = sample;
    return psi;
  }

  // One weight per group and feature, the length of every joint vector and of the solution.
  long get_num_dimensions() const override { return groupCount_ * featureCount_; }
  long get_num_samples() const override { return static_cast<long>(samples_.size()); }

  void get_truth_joint_feature_vector(long idx, StructuralSvmVector& psi) const override {
    psi = makeJointFeatureVector(samples_[idx], groups_[idx]);
  }

  // Loss-augmented search: every wrong group gets one extra point, the first greatest wins.
  void separation_oracle(const long idx, const StructuralSvmVector& current, double& loss,
                         StructuralSvmVector& psi) const override {
    const StructuralSvmVector& x = samples_[idx];
    const std::uint64_t truth = groups_[idx];
    std::uint64_t best = 0;
    double bestScore = 0.0;
    for (long k = 0; k < groupCount_; ++k) {
      double score = dlib::dot(dlib::rowm(current, dlib::range(k * featureCount_, (k + 1) * featureCount_ - 1)), x);
      // With truth 0 and plain scores 2.0, 1.5 and 0.2, the augmented scores are 2.0, 2.5 and 1.2,
      // so group 1 is returned with loss 1 although group 0 scores highest. The truth comes back
      // only if it leads every other group by at least 1.
      if (static_cast<std::uint64_t>(k) != truth) score += 1.0;
      // The first group is taken whatever its sign, since the initial bestScore of 0 is no real
      // score and would hide negative ones.
      if (k == 0 || score > bestScore) {
        bestScore = score;
        best = static_cast<std::uint64_t>(k);
      }
    }
    // The solver gets the bare loss and the joint vector, not the augmented score, which it forms
    // from the two itself.
    loss = best == truth ? 0.0 : 1.0;
    psi = makeJointFeatureVector(x, best);
  }

private:
  long groupCount_;
  long featureCount_;
  std::vector<std::uint64_t> groups_;
  std::vector<StructuralSvmVector> samples_;
};

}  // namespace

AbstractClassificationModel& StructuralSvmTrainer::train(const SampleMatrix& data,
                                                         const std::vector<std::uint64_t>& groups,
                                                         const boost::numeric::ublas::vector<double>&,
                                                         std::shared_ptr<scaling::IScaling> scaling) {
  TAVRI_ASSERT_NOT_NULL(scaling);
  SampleMatrix samples(data);
  scaling->scale(samples);
  // The solver reads one group per sample and does not check the count outside its debug build.
  if (groups.size() != samples.size2()) {
    throw std::invalid_argument("Size of groups does not match size of training");
  }
  // Also throws when there are no groups, so the check after it is left with samples that have no
  // features.
  const std::uint64_t groupCount = countGroups(groups);
  if (samples.size1() == 0) throw std::invalid_argument("Training is empty");

  StructuralSvmClassClassifierProblem problem(samples, groups, groupCount);
  problem.set_c(100);
  problem.set_epsilon(1e-5);
  StructuralSvmVector weights;
  dlib::oca solver;
  solver(problem, weights);

  boost::numeric::ublas::vector<double> modelWeights(static_cast<std::size_t>(weights.size()));
  // The solution has the block order of makeJointFeatureVector(), which is also the layout of the
  // model's weights, so a copy in order is enough.
  for (long i = 0; i < weights.size(); ++i) modelWeights[static_cast<std::size_t>(i)] = weights(i);
  model_ = StructuralSvmModel(modelWeights, {static_cast<double>(groupCount), static_cast<double>(samples.size1())});
  // Must come before the classifier is built, because its constructor reads the scaling from the
  // model.
  model_.setScaling(scaling);
  classifier_ = std::make_shared<StructuralSvmClassifier>(model_);
  return model_;
}

}  // namespace tavri::math::classification
