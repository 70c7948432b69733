#include "tavri/ms/ComponentAnalysis.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

ComponentAnalysis::ComponentAnalysis(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : SpatialStorageObject(storage, id) {}

StorageMatrix ComponentAnalysis::getBaseVectors() const { return requireStorage()->getBaseVectors(*this); }

StorageMatrix ComponentAnalysis::getCoefficients() const { return requireStorage()->getCoefficients(*this); }

std::vector<double> ComponentAnalysis::getLatent() const { return requireStorage()->getLatent(*this); }

std::vector<double> ComponentAnalysis::getMeans() const { return requireStorage()->getMeans(*this); }

std::vector<double> ComponentAnalysis::getScalingOffset() const { return requireStorage()->getScalingOffset(*this); }

std::vector<double> ComponentAnalysis::getScalingQuotient() const {
  return requireStorage()->getScalingQuotient(*this);
}

MzRange::Range ComponentAnalysis::getRanges() const { return requireStorage()->getRanges(*this); }

std::int32_t ComponentAnalysis::getIntervalProcessingMode() const {
  return requireStorage()->getIntervalProcessingMode(*this);
}

std::shared_ptr<Normalization> ComponentAnalysis::getNormalization() const {
  return requireStorage()->getNormalization(*this);
}

std::shared_ptr<SamplePositions> ComponentAnalysis::getSamplePositions() const {
  return requireStorage()->getSamplePositions(*this);
}

std::int32_t ComponentAnalysis::getSmoothingStrength() const { return requireStorage()->getSmoothingStrength(*this); }

}  // namespace tavri::ms
