/*
 * Measures a trainer by cross-validation and then trains it once more on all observations. The
 * mode selects a partition of the samples, and crossValidate runs the trainer over it and returns
 * the accuracy. The mode and the accuracy go into a meta information record along the way. One
 * scaling object is shared by the validation, the final training and the output port. The outputs
 * are pushed after the final training, so they describe the trainer's last state.
 */
#include "tavri/ms/pipeline/CrossValidation.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tavri/ForwardCallback.h"
#include "tavri/math/classification/CrossValidationStratifiedPartition.h"
#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/classification/KFoldPartition.h"
#include "tavri/math/classification/LDAModel.h"
#include "tavri/math/classification/LeaveOneOutPartition.h"
#include "tavri/math/classification/RandomPercentPartition.h"
#include "tavri/math/classification/SvmModel.h"
#include "tavri/math/classification/crossValidate.h"
#include "tavri/math/scaling/IScaling.h"

namespace tavri::ms::pipeline {

namespace {

// Fixed-point with six decimals in the classic locale: 5 is "5.000000".
std::string crossValidationNumberText(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << value;
  return text.str();
}

// The fold count of the k-fold modes: the parameter truncated. A count below 1 would divide
// by zero inside the partition, and NaN or infinity have no integer value at all.
std::uint64_t crossValidationFolds(double parameter) {
  // NaN compares false with everything, so the second test alone would let it through. A parameter
  // of 0.9 is refused, while 5.7 gives 5 folds.
  if (!std::isfinite(parameter) || parameter < 1.0) {
    throw std::invalid_argument("Number of folds must be a number of at least 1");
  }
  // Beyond every sample count: the partition refuses it as too many folds.
  constexpr double kLargest = 1.8e19;
  // Converting a double that does not fit the integer type is undefined. The limit lies just below
  // 2^64, about 1.845e19, so each value that reaches the cast fits.
  return parameter >= kLargest ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(parameter);
}

}  // namespace

CrossValidation::CrossValidation() {
  registerInput(trainerInput_, 1, "");
  registerInput(modeInput_, 1, "");
  registerInput(scalingInput_, 1, "");
  registerInput(observationsInput_, 1, "");
  registerInput(labelsInput_, 1, "");
  registerInput(valuesInput_, 0, "");
  registerInput(groupsInput_, 0, "");
  registerInput(parameterInput_, 0, "");
}

bool CrossValidation::isExecutable() const {
  // A missing mode does not block here, because the port is already registered as mandatory.
  if (!modeInput_.hasValue()) return true;
  switch (*modeInput_.get()) {
    case Mode::NONE:
    case Mode::LEAVE_ONE_OUT:
      return true;
    case Mode::STRATIFIED_LEAVE_ONE_OUT:
      return groupsInput_.hasValue();
    case Mode::STRATIFIED_K_FOLD:
      return groupsInput_.hasValue() && parameterInput_.hasValue();
    // Covers K_FOLD and RANDOM_SUB_SAMPLING, and also numbers outside the enumeration.
    default:
      return parameterInput_.hasValue();
  }
}

void CrossValidation::execute(Callback& callback) {
  callback.status(0, 0, "Running cross validation");
  const std::shared_ptr<math::scaling::IScaling> scaling = *scalingInput_.get();
  const Mode mode = *modeInput_.get();
  math::classification::ITrainer& trainer = **trainerInput_.get();
  const math::SampleMatrix& observations = *observationsInput_.get();
  // The ports carry unsigned long long, which on some platforms is a different type from
  // std::uint64_t, so the vectors are copied element by element.
  const std::vector<std::uint64_t> labels(labelsInput_.get()->begin(), labelsInput_.get()->end());
  // The 0.0 is a placeholder for modes that do not read the parameter; the modes that do are held
  // back by isExecutable until it is there.
  const double parameter = parameterInput_.hasValue() ? *parameterInput_.get() : 0.0;
  std::vector<std::uint64_t> groups;
  if (groupsInput_.hasValue()) groups.assign(groupsInput_.get()->begin(), groupsInput_.get()->end());
  // Samples are the columns of the matrix, so this is the number of observations.
  const std::size_t n = observations.size2();
  const boost::numeric::ublas::vector<double> values =
      valuesInput_.hasValue() ? *valuesInput_.get() : boost::numeric::ublas::vector<double>(n, 0.5);

  // Changes the object held by the input port, not a copy, so everyone who shares this scaling
  // sees the new fit.
  scaling->fit(observations);

  MetaInformation record;
  record.enterGroup("Tool");
  record.enterGroup("Parameters");
  // NONE is recorded here because the switch below has no case for it; numbers outside the
  // enumeration leave the entry out.
  if (mode == Mode::NONE) record.setValue("Cross Validation Mode", "None");

  ForwardCallback forward(callback, 0, 0);
  // Stays 0 when no validation runs, so the record then shows an accuracy of "0.000000".
  double accuracy = 0.0;
  switch (mode) {
    case Mode::LEAVE_ONE_OUT: {
      math::classification::LeaveOneOutPartition partition(observations, labels, values);
      accuracy = math::classification::crossValidate(trainer, scaling, partition, forward);
      record.setValue("Cross Validation Mode", "Leave one out");
      break;
    }
    case Mode::K_FOLD: {
      math::classification::KFoldPartition partition(crossValidationFolds(parameter), observations, labels, values);
      accuracy = math::classification::crossValidate(trainer, scaling, partition, forward);
      record.setValue("Cross Validation Mode", crossValidationNumberText(parameter) + "-Fold");
      break;
    }
    case Mode::RANDOM_SUB_SAMPLING: {
      // The percentage goes in as given, without the truncation and the lower limit that apply to
      // fold counts.
      math::classification::RandomPercentPartition partition(parameter, observations, labels, values);
      accuracy = math::classification::crossValidate(trainer, scaling, partition, forward);
      record.setValue("Cross Validation Mode",
                      "Random sub sampling with " + crossValidationNumberText(parameter) + "%");
      break;
    }
    case Mode::STRATIFIED_K_FOLD: {
      math::classification::CrossValidationStratifiedPartition partition(crossValidationFolds(parameter), observations,
                                                                         labels, values, groups);
      accuracy = math::classification::crossValidate(trainer, scaling, partition, forward);
      record.setValue("Cross Validation Mode", "Stratified " + crossValidationNumberText(parameter) + "-Fold");
      break;
    }
    case Mode::STRATIFIED_LEAVE_ONE_OUT: {
      // Works on a copy, since the partition needs the groups in the order of the observations.
      // Sorting comes first because std::unique drops only adjacent duplicates: {3, 1, 3, 2}
      // becomes {1, 2, 3}, which gives 3 folds.
      std::vector<std::uint64_t> distinct = groups;
      std::sort(distinct.begin(), distinct.end());
      distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
      math::classification::CrossValidationStratifiedPartition partition(distinct.size(), observations, labels, values,
                                                                         groups);
      accuracy = math::classification::crossValidate(trainer, scaling, partition, forward);
      record.setValue("Cross Validation Mode", "Stratified leave one out");
      break;
    }
    default:
      break;
  }
  record.setValue("Cross Validation Accuracy", crossValidationNumberText(accuracy));
  // Closes "Parameters" and then "Tool", matching the two enterGroup calls above.
  record.leaveGroup();
  record.leaveGroup();

  // Has to follow the validation, which uses the same trainer; the classifier pushed below then
  // comes from the training on all observations.
  math::classification::AbstractClassificationModel& model = trainer.train(observations, labels, values, scaling);
  // The trainer returns a reference, so the model is copied into an object of its own. Copying
  // needs the concrete type, and a model of another type leaves the port without a value.
  if (const auto* lda = dynamic_cast<const math::classification::LDAModel*>(&model)) {
    modelOutput_.push(std::shared_ptr<math::classification::AbstractClassificationModel>(
        std::make_shared<math::classification::LDAModel>(*lda)));
  } else if (const auto* svm = dynamic_cast<const math::classification::SvmModel*>(&model)) {
    modelOutput_.push(std::shared_ptr<math::classification::AbstractClassificationModel>(
        std::make_shared<math::classification::SvmModel>(*svm)));
  }
  accuracyOutput_.push(accuracy);
  metaInformationOutput_.push(record);
  classifierOutput_.push(trainer.getClassifier());
  scalingOutput_.push(scaling);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
