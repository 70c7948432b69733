/*
 * Fetches the curves of a mean spectrum from the storage, with the object itself as the key; the
 * class holds no values, so each getter asks again and returns a vector of the caller's own.
 */
#include "tavri/ms/MeanSpectrum.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

MeanSpectrum::MeanSpectrum(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : StorageObject(storage, id) {
  setType("MeanSpectrum");
}

std::vector<double> MeanSpectrum::getIntensities() const { return requireStorage()->getIntensities(*this); }

std::vector<double> MeanSpectrum::getVariances() const { return requireStorage()->getVariances(*this); }

std::vector<double> MeanSpectrum::getSkyline() const { return requireStorage()->getSkyline(*this); }

std::string MeanSpectrum::getNormalizationId() const { return requireStorage()->getNormalizationId(*this); }

std::shared_ptr<SamplePositions> MeanSpectrum::getMassAxis() const {
  return requireStorage()->getGlobalMassAxis(*this);
}

}  // namespace tavri::ms
