/*
 * Wires a complete classifier training out of smaller pipeline items. The constructor builds the
 * graph once: it selects the reading settings, reads and optionally projects the spectra of the
 * training set, cross-validates, classifies the same observations with the resulting classifier
 * and hands the results to two writers and the taggers. Data moves along the connected ports;
 * where a missing optional input would not hold an item back, a prerequisite fixes the order.
 * isExecutable admits two setups, training on intervals or on a component analysis, and the
 * selectors rely on just one of them being given.
 */
#include "tavri/ms/pipeline/Training.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/SampleMatrix.h"
#include "tavri/math/classification/AbstractClassificationModel.h"
#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/ITrainer.h"
#include "tavri/math/scaling/IScaling.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/ClassificationCore.h"
#include "tavri/ms/pipeline/ClassifierWriter.h"
#include "tavri/ms/pipeline/ComponentAnalysisReader.h"
#include "tavri/ms/pipeline/ExecuteIf.h"
#include "tavri/ms/pipeline/If.h"
#include "tavri/ms/pipeline/JoinRegionLists.h"
#include "tavri/ms/pipeline/JoinStorageObjectLists.h"
#include "tavri/ms/pipeline/MetaInformationTagger.h"
#include "tavri/ms/pipeline/ModelWriter.h"
#include "tavri/ms/pipeline/NormalizationReader.h"
#include "tavri/ms/pipeline/ObservationCollector.h"
#include "tavri/ms/pipeline/Observations2Iterator.h"
#include "tavri/ms/pipeline/Projection.h"
#include "tavri/ms/pipeline/PropIdsCollector.h"
#include "tavri/ms/pipeline/SamplePositionGenerator.h"
#include "tavri/ms/pipeline/SpectraGroupReader.h"
#include "tavri/ms/pipeline/SpotProperties.h"
#include "tavri/ms/pipeline/TrainingSetToSpotList.h"
#include "tavri/ms/pipeline/connectPorts.h"

namespace tavri::ms::pipeline {

Training::Training() {
  registerInput(storageIn, 1, "Storage");
  registerInput(spectraGroupIn, 1, "SpectraGroup");
  registerInput(trainingSetIn, 1, "Training set");
  registerInput(saveNameIn, 1, "save name");
  registerInput(trainerIn, 1, "trainer");
  registerInput(scalingIn, 1, "scaling");
  registerInput(cvModeIn, 1, "cv mode");
  registerInput(projectionModeIn, 1, "projection mode");
  registerInput(resultStorageIn, 1, "Storage to store the results");
  // Optional because a component analysis supplies the processing mode, normalization and
  // intervals itself; without one, isExecutable still insists on all three.
  registerInput(intervalProcessingModeIn, 0, "interval processing mode");
  registerInput(normalizationIn, 0, "Normalization");
  registerInput(intervalsIn, 0, "");
  registerInput(componentAnalysisIn, 0, "");
  registerInput(cvParameterIn, 0, "");
  registerInput(stratifyAttributeIn, 0, "");
  registerInput(metaInformationIn, 0, "");

  using Intervals = std::vector<boost::numeric::interval<double>>;
  using NormalizationPtr = std::shared_ptr<Normalization>;
  // The conditions and choosers read the composite's own inputs, which hold their values until
  // it has run as a whole.
  const auto projected = [this] { return componentAnalysisIn.hasValue(); };
  // Controls both the property lookup and the grouping of the training spots, since the second
  // needs the result of the first.
  const auto stratified = [this] { return stratifyAttributeIn.hasValue(); };
  const auto tagged = [this] { return metaInformationIn.hasValue(); };

  auto* analysisReader = add<ExecuteIf<ComponentAnalysisReader>>(projected);
  // The predicate ignores both candidates and asks only whether an analysis was given. The three
  // selectors share this test, so intervals, normalization and processing mode come from the same
  // source and are not mixed.
  auto* intervals = add<If<Intervals>>([projected](Intervals&, Intervals&) { return projected(); });
  auto* normalization =
      add<If<NormalizationPtr>>([projected](NormalizationPtr&, NormalizationPtr&) { return projected(); });
  auto* mode = add<If<IntervalProcessingMode>>(
      [projected](IntervalProcessingMode&, IntervalProcessingMode&) { return projected(); });
  for (PipelineItem* selector : {static_cast<PipelineItem*>(intervals), static_cast<PipelineItem*>(normalization),
                                 static_cast<PipelineItem*>(mode)}) {
    // Each selector has one input fed by the analysis reader, so it must not choose before the
    // reader has had its turn.
    selector->addPrerequisite(*analysisReader);
  }
  auto* properties = add<ExecuteIf<SpotProperties>>(stratified);
  auto* target = add<NormalizationReader>();
  auto* spots = add<TrainingSetToSpotList>();
  auto* reader = add<SpectraGroupReader>();
  // Spots, target value and intervals are optional inputs of the reader, so their absence alone
  // would not delay it: run too early, it would cover all spots of the group or deliver unreduced
  // spectra. The normalization is mandatory there and the reader's own isExecutable waits for the
  // processing mode, so neither needs a prerequisite.
  reader->addPrerequisite(*spots);
  reader->addPrerequisite(*target);
  reader->addPrerequisite(*intervals);
  auto* projection = add<Projection>();
  auto* collector = add<ObservationCollector>();
  auto* groups = add<ExecuteIf<PropIdsCollector>>(stratified);
  auto* crossValidation = add<CrossValidation>();
  auto* observations = add<Observations2Iterator>();
  auto* classification = add<ClassificationCore>();
  auto* positions = add<SamplePositionGenerator>();
  auto* regions = add<JoinRegionLists>();
  auto* classifierWriter = add<ClassifierWriter>();
  auto* modelWriter = add<ModelWriter>();
  auto* objects = add<JoinStorageObjectLists>();
  auto* crossValidationTagger = add<MetaInformationTagger>();
  auto* callerTagger = add<ExecuteIf<MetaInformationTagger>>(tagged);

  // For all three settings the analysis feeds the first input and the caller the second; swapping
  // one pair would invert the choice for that setting alone.
  connectPorts(componentAnalysisIn, analysisReader->item_.componentAnalysisInput_);
  connectPorts(analysisReader->item_.intervalsOutput_, intervals->firstInput_);
  connectPorts(intervalsIn, intervals->secondInput_);
  connectPorts(analysisReader->item_.normalizationOutput_, normalization->firstInput_);
  connectPorts(normalizationIn, normalization->secondInput_);
  connectPorts(analysisReader->item_.intervalProcessingModeOutput_, mode->firstInput_);
  connectPorts(intervalProcessingModeIn, mode->secondInput_);

  connectPorts(storageIn, properties->item_.storageInput_);
  connectPorts(stratifyAttributeIn, properties->item_.propertyInput_);
  // The selected normalization, not the caller's input, goes to the target reader, the spectra
  // reader and the classifier writer, so what is stored matches what the spectra were read with.
  connectPorts(normalization->output_, target->normalizationInput_);
  connectPorts(trainingSetIn, spots->trainingSetInput_);

  // The same list also feeds the group lookup and the classifier writer, which keeps spectra,
  // groups and stored results on the same spots.
  connectPorts(spots->spotsOutput_, reader->spotsInput_);
  connectPorts(spectraGroupIn, reader->spectraGroupInput_);
  connectPorts(normalization->output_, reader->normalizationInput_);
  connectPorts(intervals->output_, reader->intervalsInput_);
  connectPorts(mode->output_, reader->intervalProcessingModeInput_);
  connectPorts(target->targetValueOutput_, reader->targetNormalizationInput_);

  connectPorts(reader->spectraOutput_, projection->spectraInput_);
  connectPorts(projectionModeIn, projection->modeInput_);
  // Has no value when training on intervals; isExecutable then rejects SCALED and UNSCALED, the
  // modes that need an analysis.
  connectPorts(componentAnalysisIn, projection->componentAnalysisInput_);
  connectPorts(projection->projectedSpectraOutput_, collector->spectraInput_);

  connectPorts(properties->item_.propertiesOutput_, groups->item_.propertiesInput_);
  connectPorts(spots->spotsOutput_, groups->item_.spotsInput_);

  connectPorts(trainerIn, crossValidation->trainerInput_);
  connectPorts(cvModeIn, crossValidation->modeInput_);
  connectPorts(cvParameterIn, crossValidation->parameterInput_);
  connectPorts(scalingIn, crossValidation->scalingInput_);
  connectPorts(collector->observationsOutput_, crossValidation->observationsInput_);
  connectPorts(spots->classesOutput_, crossValidation->labelsInput_);
  // Filled only with a stratify attribute: one property index per training spot, in the order of
  // the spot list.
  connectPorts(groups->item_.propertiesOutput_, crossValidation->groupsInput_);

  // The training spectra once more, classified by the final classifier.
  connectPorts(collector->observationsOutput_, observations->observationsInput_);
  connectPorts(observations->spectraOutput_, classification->spectraInput_);
  connectPorts(crossValidation->classifierOutput_, classification->classifierInput_);

  // Taken from the selected intervals, so with an analysis the positions are the centres of its
  // intervals.
  connectPorts(intervals->output_, positions->intervalsInput_);
  connectPorts(trainingSetIn, regions->groupsInput_);

  connectPorts(crossValidation->classifierOutput_, classifierWriter->classifierInput_);
  connectPorts(saveNameIn, classifierWriter->saveNameInput_);
  // These labels are the classifier's answers for the training spots, not the classes given with
  // the training set.
  connectPorts(classification->labelsOutput_, classifierWriter->labelsInput_);
  connectPorts(spots->spotsOutput_, classifierWriter->spotsInput_);
  connectPorts(positions->positionsOutput_, classifierWriter->massPositionsInput_);
  connectPorts(classification->scoresOutput_, classifierWriter->scoresInput_);
  connectPorts(intervals->output_, classifierWriter->intervalsInput_);
  connectPorts(resultStorageIn, classifierWriter->storageInput_);
  connectPorts(regions->regionsOutput_, classifierWriter->regionsInput_);
  connectPorts(normalization->output_, classifierWriter->normalizationInput_);
  connectPorts(mode->output_, classifierWriter->intervalProcessingModeInput_);

  connectPorts(saveNameIn, modelWriter->saveNameInput_);
  connectPorts(crossValidation->modelOutput_, modelWriter->modelInput_);
  connectPorts(crossValidation->scalingOutput_, modelWriter->scalingInput_);
  connectPorts(intervals->output_, modelWriter->intervalsInput_);
  // Two analyses can reach the model writer: this one comes out of the classifier writer, while
  // the projection input below takes the caller's, which is absent when training on intervals.
  connectPorts(classifierWriter->componentAnalysisOutput_, modelWriter->componentAnalysisInput_);
  connectPorts(componentAnalysisIn, modelWriter->projectionInput_);
  connectPorts(resultStorageIn, modelWriter->storageInput_);

  connectPorts(classifierWriter->createdObjectsOutput_, objects->firstInput_);
  connectPorts(modelWriter->createdObjectsOutput_, objects->secondInput_);
  // The caller's entries come last, so they win over the cross-validation's of the same key.
  connectPorts(objects->joinedOutput_, crossValidationTagger->objectsInput_);
  connectPorts(crossValidation->metaInformationOutput_, crossValidationTagger->metaInformationInput_);
  connectPorts(objects->joinedOutput_, callerTagger->item_.objectsInput_);
  connectPorts(metaInformationIn, callerTagger->item_.metaInformationInput_);

  connectPorts(objects->joinedOutput_, objectsOut);
  connectPorts(classifierWriter->componentAnalysisOutput_, componentAnalysisOut);
  connectPorts(classifierWriter->labelsObjectOutput_, labelsOut);
  connectPorts(modelWriter->modelObjectOutput_, modelOut);
}

bool Training::isExecutable() const {
  const bool projected = componentAnalysisIn.hasValue() && *componentAnalysisIn.get() != nullptr;
  // An empty interval list counts as none, so it cannot stand in for a missing analysis.
  const bool reduced = intervalsIn.hasValue() && !intervalsIn.get()->empty();
  if (!projectionModeIn.hasValue()) return false;
  const ProjectionSpectraIteratorProxy::Mode projectionMode = *projectionModeIn.get();
  const bool projecting = projectionMode == ProjectionSpectraIteratorProxy::Mode::SCALED ||
                          projectionMode == ProjectionSpectraIteratorProxy::Mode::UNSCALED;
  if (projected && projectionMode == ProjectionSpectraIteratorProxy::Mode::NONE) return false;
  if (!projected && projecting) return false;
  // The component analysis brings its own normalization, processing mode and intervals.
  if (normalizationIn.hasValue() == projected) return false;
  // Equality means a surplus or a gap: true == true is a mode given beside an analysis, false ==
  // false is neither of them given. The normalization follows the same rule.
  if (intervalProcessingModeIn.hasValue() == projected) return false;
  // Refuses an analysis together with intervals (true, true) as well as neither of them (false,
  // false).
  return projected != reduced;
}

}  // namespace tavri::ms::pipeline
