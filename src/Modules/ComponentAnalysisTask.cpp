/*
 * Runs one component analysis as a task: the settings held in the public fields and in the base
 * class are fed into the ports of a pipeline, which writes to the task's storage. The fields have
 * to be filled before run() is called, since it reads them once at its start.
 */
#include "src/Modules/ComponentAnalysisTask.h"

#include <string>
#include <utility>

#include "tavri/ForwardCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"

ComponentAnalysisTask::ComponentAnalysisTask(std::shared_ptr<tavri::ms::IStorage> storage)
    : ModuleTask(std::move(storage)) {}

ComponentAnalysisTask::~ComponentAnalysisTask() = default;

void ComponentAnalysisTask::run() {
  using tavri::ms::pipeline::setInputValue;
  tavri::ms::pipeline::ComponentAnalysis pipeline;
  setInputValue(getMetaInformation(), pipeline.metaInformationIn);
  setInputValue(getNormalization(), pipeline.normalizationIn);
  setInputValue(getResultName(), pipeline.saveNameIn);
  setInputValue(getSnapshot()->getSpectraGroups(), pipeline.spectraGroupIn);
  setInputValue(algorithm, pipeline.algorithmIn);
  setInputValue(initialization, pipeline.initializationModeIn);
  setInputValue(intervalProcessingMode, pipeline.intervalProcessingModeIn);
  setInputValue(components, pipeline.componentCountIn);
  setInputValue(intervals, pipeline.intervalsIn);
  setInputValue(regions, pipeline.regionsIn);
  setInputValue(scaling, pipeline.scalingKindIn);
  setInputValue(smoothing, pipeline.smoothingStrengthIn);
  setInputValue(spectrumMode, pipeline.spectrumModeIn);
  setInputValue(getStorage(), pipeline.resultStorageIn);
  // This port catches the list of created objects. It is connected before the pipeline runs, so
  // that the output has somewhere to go.
  tavri::ms::pipeline::InputPort<std::vector<std::shared_ptr<tavri::ms::StorageObject>>> created;
  tavri::ms::pipeline::connectPorts(pipeline.objectsOut, created);

  // The pipeline's own reason reaches the task's report first.
  tavri::ForwardCallback readiness(callback, 0, 0);
  if (!pipeline.canExecute(readiness)) {
    callback.error("Cannot execute component analysis");
    return;
  }
  pipeline.run(callback);
  // A run that delivered no objects leaves the port without a value, and the task's results are
  // then left untouched.
  if (created.hasValue()) setResults(created.takeValue());
}
