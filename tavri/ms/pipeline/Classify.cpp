/*
 * Wires a chain that applies a stored model to new spectra; the constructor does no computing
 * itself. The model reader supplies the settings for reading, projecting and classifying, while
 * the regions become the spot list that is read. Spectra pass from the reader through the
 * projection to the classifier, and the writer stores the labels and scores. Meta information is
 * attached afterwards, and only if some was given.
 */
#include "tavri/ms/pipeline/Classify.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/classification/IClassifier.h"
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
#include "tavri/ms/pipeline/ExecuteIf.h"
#include "tavri/ms/pipeline/MetaInformationTagger.h"
#include "tavri/ms/pipeline/ModelReader.h"
#include "tavri/ms/pipeline/Projection.h"
#include "tavri/ms/pipeline/RegionListToSpotList.h"
#include "tavri/ms/pipeline/SamplePositionGenerator.h"
#include "tavri/ms/pipeline/SpectraGroupReader.h"
#include "tavri/ms/pipeline/connectPorts.h"

namespace tavri::ms::pipeline {

Classify::Classify() {
  registerInput(spectraGroupIn, 1, "");
  registerInput(regionsIn, 1, "");
  registerInput(saveNameIn, 1, "");
  registerInput(modelIn, 1, "");
  registerInput(resultStorageIn, 1, "");
  registerInput(metaInformationIn, 0, "");

  auto* model = add<ModelReader>();
  auto* spots = add<RegionListToSpotList>();
  auto* reader = add<SpectraGroupReader>();
  // The reader is ordered after the model and the spot list explicitly, in addition to the ports
  // wired between them, because both decide what it reads and how.
  reader->addPrerequisite(*model);
  reader->addPrerequisite(*spots);
  auto* projection = add<Projection>();
  auto* classification = add<ClassificationCore>();
  auto* positions = add<SamplePositionGenerator>();
  auto* writer = add<ClassifierWriter>();
  // Reads the composite's own input, which holds its value until the composite has run.
  auto* tagger = add<ExecuteIf<MetaInformationTagger>>([this] { return metaInformationIn.hasValue(); });

  connectPorts(modelIn, model->modelObjectInput_);
  connectPorts(regionsIn, spots->regionsInput_);

  connectPorts(spots->spotsOutput_, reader->spotsInput_);
  connectPorts(spectraGroupIn, reader->spectraGroupInput_);
  // These settings must come from the model and not from the caller: features computed in another
  // way than in training would not fit the classifier.
  connectPorts(model->normalizationOutput_, reader->normalizationInput_);
  connectPorts(model->intervalsOutput_, reader->intervalsInput_);
  connectPorts(model->intervalProcessingModeOutput_, reader->intervalProcessingModeInput_);
  connectPorts(model->targetNormalizationOutput_, reader->targetNormalizationInput_);

  connectPorts(reader->spectraOutput_, projection->spectraInput_);
  connectPorts(model->projectionOutput_, projection->componentAnalysisInput_);
  connectPorts(model->projectionModeOutput_, projection->modeInput_);

  connectPorts(projection->projectedSpectraOutput_, classification->spectraInput_);
  connectPorts(model->classifierOutput_, classification->classifierInput_);

  // The model's intervals feed the reader, this axis and the writer alike. With different sources,
  // the stored mass axis would no longer describe the features that were classified.
  connectPorts(model->intervalsOutput_, positions->intervalsInput_);

  connectPorts(model->classifierOutput_, writer->classifierInput_);
  connectPorts(saveNameIn, writer->saveNameInput_);
  connectPorts(classification->labelsOutput_, writer->labelsInput_);
  connectPorts(classification->scoresOutput_, writer->scoresInput_);
  // The writer gets the same spot list as the reader, because the labels are stored next to the
  // spots and the two must correspond by position.
  connectPorts(spots->spotsOutput_, writer->spotsInput_);
  connectPorts(positions->positionsOutput_, writer->massPositionsInput_);
  connectPorts(model->intervalsOutput_, writer->intervalsInput_);
  connectPorts(regionsIn, writer->regionsInput_);
  connectPorts(model->normalizationOutput_, writer->normalizationInput_);
  connectPorts(model->intervalProcessingModeOutput_, writer->intervalProcessingModeInput_);
  connectPorts(resultStorageIn, writer->storageInput_);

  // The ports belong to the tagger inside the ExecuteIf wrapper, hence item_. It works on the
  // objects the writer has already created.
  connectPorts(writer->createdObjectsOutput_, tagger->item_.objectsInput_);
  connectPorts(metaInformationIn, tagger->item_.metaInformationInput_);

  // The writer pushes an analysis for LDA and SVM classifiers only, so this output can stay empty
  // after a successful run, while the labels output is filled.
  connectPorts(writer->componentAnalysisOutput_, componentAnalysisOut);
  connectPorts(writer->labelsObjectOutput_, labelsOut);
  connectPorts(writer->createdObjectsOutput_, objectsOut);
}

}  // namespace tavri::ms::pipeline
