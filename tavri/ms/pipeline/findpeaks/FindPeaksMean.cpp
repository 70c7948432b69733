/*
 * Wires the items that find peaks in one spectrum made from all regions together. The first item
 * yields both candidate spectra, the choice passes one of them on, and that one feeds the sigma
 * estimate as well as the picking, so the width is estimated on the data it is used for. The
 * picked bins end in the writer, which needs the spectra group as well, for its mass axis.
 */
#include "tavri/ms/pipeline/findpeaks/FindPeaksMean.h"

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/algorithms/IPeakSelection.h"
#include "tavri/ms/pipeline/If.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/findpeaks/CommonMeanSpectrum.h"
#include "tavri/ms/pipeline/findpeaks/EstimateSigma.h"
#include "tavri/ms/pipeline/findpeaks/PeakListWriter.h"
#include "tavri/ms/pipeline/findpeaks/PickOnSingle.h"

namespace tavri::ms::pipeline::findpeaks {

FindPeaksMean::FindPeaksMean() {
  registerInput(spectraGroupInput_, 1, "SpectraGroup");
  registerInput(normalizationInput_, 1, "Normalization");
  registerInput(regionsInput_, 1, "RegionList");
  registerInput(spectrumModeInput_, 1, "SpectrumMode");
  registerInput(selectionInput_, 1, "Algorithm");
  registerInput(metaInformationInput_, 1, "Meta information");
  registerInput(saveNameInput_, 1, "Save name");
  registerInput(storageInput_, 1, "Storage to store the results");

  using Spectrum = boost::numeric::ublas::vector<double>;
  // Mean and skyline both leave this item whatever the mode is; the mode only decides which of
  // them goes further.
  auto* mean = add<CommonMeanSpectrum>();
  // The mode is read when the choice runs: the composite's inputs hold their values until it
  // has run as a whole.
  auto* choice = add<If<Spectrum>>([this](Spectrum&, Spectrum&) {
    // True selects the first input, wired to the mean below. A mode without a value counts as not
    // MEAN and gives the skyline, and the check keeps an empty port from being dereferenced. The
    // lambda holds this object's address, so the object must stay in place while the choice can
    // run.
    return spectrumModeInput_.hasValue() && *spectrumModeInput_.get() == MeanSpectraIterator::Mode::MEAN;
  });
  auto* sigma = add<EstimateSigma>();
  auto* picking = add<PickOnSingle>();
  auto* writer = add<PeakListWriter>();

  connectPorts(regionsInput_, mean->regionsInput_);
  connectPorts(spectraGroupInput_, mean->spectraGroupInput_);
  connectPorts(spectraGroupInput_, writer->spectraGroupInput_);
  connectPorts(normalizationInput_, mean->normalizationInput_);
  connectPorts(mean->meanOutput_, choice->firstInput_);
  connectPorts(mean->skylineOutput_, choice->secondInput_);
  connectPorts(choice->output_, sigma->intensitiesInput_);
  connectPorts(choice->output_, picking->intensitiesInput_);
  connectPorts(selectionInput_, sigma->selectionInput_);
  connectPorts(metaInformationInput_, sigma->metaInformationInput_);
  // Taken from the sigma step, so that picking starts only with a selection whose width has been
  // settled.
  connectPorts(sigma->selectionOutput_, picking->selectionInput_);
  connectPorts(picking->peaksOutput_, writer->peaksInput_);
  connectPorts(sigma->metaInformationOutput_, writer->metaInformationInput_);
  connectPorts(saveNameInput_, writer->saveNameInput_);
  connectPorts(storageInput_, writer->storageInput_);
  connectPorts(writer->peakListOutput_, peakListOutput_);
  connectPorts(writer->createdObjectsOutput_, createdObjectsOutput_);
}

}  // namespace tavri::ms::pipeline::findpeaks
