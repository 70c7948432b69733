/*
 * Builds the graph that goes from regions to a stored component analysis. Two alternative readers,
 * chosen by the spectrum mode while running, feed one common chain: collect the observations,
 * smooth them, check them, then scale and factorise. A factory builds the algorithm and scaling
 * objects, the core fits them and the writer stores them with the mass axis. The constructor only
 * adds and connects items; conditions that depend on input values sit in lambdas evaluated later,
 * and isExecutable rejects one unsupported combination of inputs.
 */
#include "tavri/ms/pipeline/ComponentAnalysis.h"

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Callback.h"
#include "tavri/math/SampleMatrix.h"
#include "tavri/math/componentanalysis/IMatrixFactorization.h"
#include "tavri/math/scaling/IScaling.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/AssertPositive.h"
#include "tavri/ms/pipeline/ComponentAnalysisCore.h"
#include "tavri/ms/pipeline/ComponentAnalysisWriter.h"
#include "tavri/ms/pipeline/Convert.h"
#include "tavri/ms/pipeline/ExecuteIf.h"
#include "tavri/ms/pipeline/If.h"
#include "tavri/ms/pipeline/MeanSpectraIterator.h"
#include "tavri/ms/pipeline/ObservationCollector.h"
#include "tavri/ms/pipeline/RegionListToSpotList.h"
#include "tavri/ms/pipeline/SamplePositionGenerator.h"
#include "tavri/ms/pipeline/Smoothing.h"
#include "tavri/ms/pipeline/SpectraGroupReader.h"
#include "tavri/ms/pipeline/Switch.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/findpeaks/MeanSpectraReader.h"

namespace tavri::ms::pipeline {

ComponentAnalysis::ComponentAnalysis() {
  registerInput(spectraGroupIn, 1, "SpectraGroup");
  registerInput(normalizationIn, 1, "Normalization");
  registerInput(regionsIn, 1, "RegionList");
  registerInput(spectrumModeIn, 1, "SpectrumMode");
  registerInput(intervalsIn, 1, "Range");
  registerInput(intervalProcessingModeIn, 1, "Interval processing mode");
  registerInput(algorithmIn, 1, "Algorithm");
  registerInput(scalingKindIn, 1, "scaling");
  registerInput(initializationModeIn, 1, "Initialization mode");
  registerInput(componentCountIn, 1, "Numper of components");
  // Mandatory here, unlike in the classification pipeline: a caller without entries has to pass an
  // empty MetaInformation.
  registerInput(metaInformationIn, 1, "Meta information");
  registerInput(saveNameIn, 1, "Save name");
  registerInput(smoothingStrengthIn, 1, "SmoothingStrength");
  registerInput(resultStorageIn, 1, "Storage to store the results");

  using Spectra = std::unique_ptr<AbstractSpectraIterator>;
  // The conditions read the composite's own mode, which it holds until it has run as a whole.
  const auto individual = [this] {
    // An unset mode counts as not individual, and testing hasValue first keeps the dereference
    // valid. The lambda holds the address of this object, and the items below hold copies of the
    // lambda, so the composite must stay where it was constructed.
    return spectrumModeIn.hasValue() && *spectrumModeIn.get() == SpectrumMode::INDIVIDUAL;
  };

  auto* spots = add<RegionListToSpotList>();
  // Mean spectra of regions that share spots would count those spots twice.
  auto* disjoint = add<Switch<bool>>([individual](bool& isDisjoint, Callback& callback) {
    // Overlap matters for mean and skyline spectra only. Two regions sharing one spot give
    // isDisjoint = false: with INDIVIDUAL the second test still returns true, with MEAN both tests
    // fail and the error is reported.
    if (isDisjoint || individual()) return true;
    callback.error("MeanSpectra are not from disjoint Regions");
    return false;
  });
  // This reader and the mean reader below get opposite conditions from the same lambda, so one of
  // them runs for any given mode.
  auto* spectraReader = add<ExecuteIf<SpectraGroupReader>>(individual);
  auto* meanMode = add<Convert<SpectrumMode, MeanSpectraIterator::Mode>>([](SpectrumMode& mode) {
    // INDIVIDUAL is turned into SKYLINE here as well. That has no effect, since the mean reader
    // that receives the result is skipped in that mode; a new spectrum mode, however, would
    // silently become SKYLINE.
    return mode == SpectrumMode::MEAN ? MeanSpectraIterator::Mode::MEAN : MeanSpectraIterator::Mode::SKYLINE;
  });
  auto* meanReader = add<ExecuteIf<findpeaks::MeanSpectraReader>>([individual] { return !individual(); });
  // Only one of the readers runs; the individual spectra would win if both did.
  auto* spectra = add<If<Spectra>>([](Spectra&, Spectra&) { return true; });
  auto* collector = add<ObservationCollector>();
  // Hands the project to the items that need it, in every spectrum mode.
  auto* storageReader = add<SpectraGroupReader>();
  auto* smoothing = add<Smoothing>();
  // Placed after the smoothing and before the core, so the check sees the values that will be
  // factorised, before any scaling changes them.
  auto* positive = add<AssertPositive>();
  auto* factory = add<ComponentAnalysisFactory>();
  auto* core = add<ComponentAnalysisCore>();
  auto* positions = add<SamplePositionGenerator>();
  auto* writer = add<ComponentAnalysisWriter>();

  connectPorts(regionsIn, spots->regionsInput_);
  // Nothing is connected to an output of this switch. It serves as a guard, acting through the
  // error its condition reports.
  connectPorts(spots->disjointOutput_, disjoint->input_);

  // The wrapper decides whether to run, but the ports are those of the wrapped item, so the
  // connections are made on that item directly.
  SpectraGroupReader& reader = spectraReader->item_;
  connectPorts(spectraGroupIn, reader.spectraGroupInput_);
  connectPorts(normalizationIn, reader.normalizationInput_);
  connectPorts(spots->spotsOutput_, reader.spotsInput_);
  connectPorts(intervalsIn, reader.intervalsInput_);
  connectPorts(intervalProcessingModeIn, reader.intervalProcessingModeInput_);

  connectPorts(spectrumModeIn, meanMode->input_);

  findpeaks::MeanSpectraReader& means = meanReader->item_;
  connectPorts(regionsIn, means.regionsInput_);
  connectPorts(spectraGroupIn, means.spectraGroupInput_);
  connectPorts(normalizationIn, means.normalizationInput_);
  connectPorts(meanMode->output_, means.modeInput_);
  connectPorts(intervalsIn, means.intervalsInput_);
  connectPorts(intervalProcessingModeIn, means.intervalProcessingModeInput_);

  // The order of the two inputs matters: the condition of this item returns true whatever it gets,
  // and that stands for the first input.
  connectPorts(reader.spectraOutput_, spectra->firstInput_);
  connectPorts(means.spectraOutput_, spectra->secondInput_);
  connectPorts(spectra->output_, collector->spectraInput_);

  // Of this second reader only the storage output is used. The first one cannot supply it in every
  // mode, because it is skipped for mean and skyline spectra, while the smoothing and the core
  // need the storage each time.
  connectPorts(spectraGroupIn, storageReader->spectraGroupInput_);
  connectPorts(normalizationIn, storageReader->normalizationInput_);
  connectPorts(spots->spotsOutput_, storageReader->spotsInput_);
  connectPorts(intervalsIn, storageReader->intervalsInput_);
  connectPorts(intervalProcessingModeIn, storageReader->intervalProcessingModeInput_);

  connectPorts(collector->observationsOutput_, smoothing->observationsInput_);
  connectPorts(spots->spotsOutput_, smoothing->spotsInput_);
  connectPorts(smoothingStrengthIn, smoothing->strengthInput_);
  connectPorts(storageReader->storageOutput_, smoothing->storageInput_);

  connectPorts(smoothing->observationsOutput_, positive->observationsInput_);

  connectPorts(algorithmIn, factory->algorithmInput_);
  connectPorts(scalingKindIn, factory->scalingInput_);
  connectPorts(initializationModeIn, factory->initializationInput_);
  connectPorts(componentCountIn, factory->componentsInput_);

  connectPorts(factory->factorizationOutput_, core->factorizationInput_);
  connectPorts(factory->scalingOutput_, core->scalingInput_);
  // The core receives the observations that passed the check, not those straight from the
  // smoothing, so it cannot start ahead of the check.
  connectPorts(positive->observationsOutput_, core->observationsInput_);
  // The core uses the spots and the storage for the noise estimate of the AIC-selected pLSA only;
  // both are mandatory inputs there, so they are wired for the other algorithms too.
  connectPorts(spots->spotsOutput_, core->spotsInput_);
  connectPorts(storageReader->storageOutput_, core->storageInput_);

  connectPorts(intervalsIn, positions->intervalsInput_);

  // The core passes on the same objects that the factory made. Taking them from the core makes the
  // writer wait until they are fitted; wired to the factory, it could store them before that.
  connectPorts(core->factorizationOutput_, writer->factorizationInput_);
  connectPorts(core->scalingOutput_, writer->scalingInput_);
  // The results go to a storage given separately from the spectra group, so they need not end up
  // in the project that was read.
  connectPorts(resultStorageIn, writer->storageInput_);
  connectPorts(positions->positionsOutput_, writer->samplePositionsInput_);
  connectPorts(saveNameIn, writer->saveNameInput_);
  connectPorts(spots->spotsOutput_, writer->spotsInput_);
  connectPorts(regionsIn, writer->regionsInput_);
  connectPorts(intervalsIn, writer->intervalsInput_);
  connectPorts(metaInformationIn, writer->metaInformationInput_);
  connectPorts(normalizationIn, writer->normalizationInput_);
  connectPorts(intervalProcessingModeIn, writer->intervalProcessingModeInput_);
  connectPorts(smoothingStrengthIn, writer->smoothingStrengthInput_);
  connectPorts(writer->createdObjectsOutput_, objectsOut);
}

bool ComponentAnalysis::isExecutable() const {
  // A missing strength is treated like NONE, and then the mode does not matter: NONE with MEAN
  // gives true.
  if (!smoothingStrengthIn.hasValue() || *smoothingStrengthIn.get() == SmoothingStrength::NONE) return true;
  // With real smoothing the mode must be set and individual; an unset mode gives false, as MEAN
  // does.
  return spectrumModeIn.hasValue() && *spectrumModeIn.get() == SpectrumMode::INDIVIDUAL;
}

}  // namespace tavri::ms::pipeline
