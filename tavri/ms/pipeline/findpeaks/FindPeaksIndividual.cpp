/*
 * Wires the items that find peaks in single spectra; the computing is done in the items. Two
 * branches leave the inputs: the regions' mean spectrum goes to the sigma step, which readies the
 * selection, and the regions' spots go to the reader, which supplies the spectra. Both meet in the
 * picking step, whose histogram goes to the writer and out of the composite.
 */
#include "tavri/ms/pipeline/findpeaks/FindPeaksIndividual.h"

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/algorithms/IPeakSelection.h"
#include "tavri/ms/pipeline/RegionListToSpotList.h"
#include "tavri/ms/pipeline/SpectraGroupReader.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/findpeaks/CommonMeanSpectrum.h"
#include "tavri/ms/pipeline/findpeaks/EstimateSigma.h"
#include "tavri/ms/pipeline/findpeaks/MzRangeWriter.h"
#include "tavri/ms/pipeline/findpeaks/PickOnAllMT.h"

namespace tavri::ms::pipeline::findpeaks {

FindPeaksIndividual::FindPeaksIndividual() {
  registerInput(spectraGroupInput_, 1, "SpectraGroup");
  registerInput(normalizationInput_, 1, "Normalization");
  registerInput(regionsInput_, 1, "RegionList");
  registerInput(selectionInput_, 1, "Algorithm");
  registerInput(strideInput_, 1, "Stride");
  registerInput(metaInformationInput_, 1, "Meta information");
  registerInput(saveNameInput_, 1, "Save name");
  registerInput(storageInput_, 1, "Storage to store the results");

  auto* mean = add<CommonMeanSpectrum>();
  auto* sigma = add<EstimateSigma>();
  auto* spots = add<RegionListToSpotList>();
  auto* reader = add<SpectraGroupReader>();
  auto* picking = add<PickOnAllMT>();
  auto* writer = add<MzRangeWriter>();

  connectPorts(regionsInput_, mean->regionsInput_);
  connectPorts(regionsInput_, spots->regionsInput_);
  connectPorts(spectraGroupInput_, mean->spectraGroupInput_);
  connectPorts(spectraGroupInput_, reader->spectraGroupInput_);
  connectPorts(normalizationInput_, mean->normalizationInput_);
  connectPorts(normalizationInput_, reader->normalizationInput_);
  // Only the mean is used from this item; its skyline and variance outputs stay unconnected here.
  connectPorts(mean->meanOutput_, sigma->intensitiesInput_);
  connectPorts(selectionInput_, sigma->selectionInput_);
  connectPorts(metaInformationInput_, sigma->metaInformationInput_);
  connectPorts(spots->spotsOutput_, reader->spotsInput_);
  // The writer divides the number of spots by the stride to get the number of examined spectra, so
  // it needs the same list as the reader and the same stride as the picking: 1000 spots at stride
  // 10 count as 100 spectra.
  connectPorts(spots->spotsOutput_, writer->spotsInput_);
  connectPorts(strideInput_, picking->strideInput_);
  connectPorts(strideInput_, writer->strideInput_);
  connectPorts(reader->spectraOutput_, picking->spectraInput_);
  // Picking takes the selection from the sigma step and not from the composite's input. It is the
  // same object, but this link puts the picking behind the step that fills in a missing sigma;
  // wired to the input directly, it could pick with a width of 0.
  connectPorts(sigma->selectionOutput_, picking->selectionInput_);
  connectPorts(sigma->selectionOutput_, writer->selectionInput_);
  connectPorts(picking->histogramOutput_, writer->histogramInput_);
  connectPorts(picking->histogramOutput_, histogramOutput_);
  connectPorts(sigma->metaInformationOutput_, writer->metaInformationInput_);
  connectPorts(saveNameInput_, writer->saveNameInput_);
  connectPorts(reader->massAxisOutput_, writer->massAxisInput_);
  connectPorts(storageInput_, writer->storageInput_);
  connectPorts(writer->rangeOutput_, rangeOutput_);
  connectPorts(writer->createdObjectsOutput_, createdObjectsOutput_);
}

}  // namespace tavri::ms::pipeline::findpeaks
