#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/math/SampleMatrix.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::math::classification {
class AbstractClassificationModel;
class IClassifier;
class ITrainer;
}  // namespace tavri::math::classification

namespace tavri::math::scaling {
class IScaling;
}  // namespace tavri::math::scaling

namespace tavri::ms::pipeline {

/// Estimates how well a trainer generalises on labelled observations by cross-validation, then
/// trains the final classifier on all of them. Hands on the accuracy, a record of the mode and
/// accuracy under "Tool/Parameters", the final model (LDA and SVM only), its classifier and the
/// scaling, fitted to all observations.
class CrossValidation : public PipelineItem {
 public:
  /// The kind of cross-validation; values above 5 run none, as NONE does, but write no mode.
  enum class Mode : std::int32_t {
    NONE = 0,
    LEAVE_ONE_OUT = 1,
    K_FOLD = 2,                   ///< parameter: the number of folds
    RANDOM_SUB_SAMPLING = 3,      ///< parameter: the percentage tested per repetition
    STRATIFIED_K_FOLD = 4,        ///< parameter: the number of folds over the groups
    STRATIFIED_LEAVE_ONE_OUT = 5  ///< one fold per distinct group
  };

  /// Registers trainer, mode, scaling, observations and labels as mandatory, values, groups
  /// and parameter as optional, all unnamed.
  CrossValidation();

  /// Modes 0 and 1 always; 5 with groups; 4 with groups and parameter; any other with the
  /// parameter.
  bool isExecutable() const override;
  /// Reports "Running cross validation", fits the scaling to all observations, cross-validates
  /// by the mode, trains on all observations, pushes the outputs and reports finished. A fold
  /// count that is below 1, not a number or infinite throws std::invalid_argument "Number of
  /// folds must be a number of at least 1"; the errors of the partitions and of the trainer
  /// pass through. Nothing is pushed after an exception. A cancelled cross-validation counts
  /// as accuracy 0 and the final training still runs.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<math::classification::ITrainer>> trainerInput_;
  InputPort<Mode> modeInput_;
  InputPort<std::shared_ptr<math::scaling::IScaling>> scalingInput_;
  InputPort<math::SampleMatrix> observationsInput_;
  /// The class index of every observation.
  InputPort<std::vector<unsigned long long>> labelsInput_;
  /// One entry per observation, handed to the trainer; 0.5 for each when missing.
  InputPort<boost::numeric::ublas::vector<double>> valuesInput_;
  /// The group id of every observation, for the stratified modes.
  InputPort<std::vector<unsigned long long>> groupsInput_;
  InputPort<double> parameterInput_;
  OutputPort<double> accuracyOutput_;
  OutputPort<MetaInformation> metaInformationOutput_;
  OutputPort<std::shared_ptr<math::classification::AbstractClassificationModel>> modelOutput_;
  OutputPort<std::shared_ptr<math::classification::IClassifier>> classifierOutput_;
  OutputPort<std::shared_ptr<math::scaling::IScaling>> scalingOutput_;
};

}  // namespace tavri::ms::pipeline
