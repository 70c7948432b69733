#include "tavri/ms/SvmModel.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/IStorage.h"

namespace tavri::ms {

SvmModel::SvmModel(const std::shared_ptr<IStorage>& storage, const std::string& id) : StorageObject(storage, id) {
  setType("SvmModel");
}

std::vector<std::shared_ptr<BinarySvmModel>> SvmModel::getBinarySvmModels() const {
  return requireStorage()->getBinarySvmModels(*this);
}

std::vector<std::uint64_t> SvmModel::getGroups() const { return requireStorage()->getGroups(*this); }

StorageMatrix SvmModel::getLoadings() const { return requireStorage()->getLoadings(*this); }

StorageMatrix SvmModel::getScores() const { return requireStorage()->getScores(*this); }

std::vector<double> SvmModel::getScalingOffset() const { return requireStorage()->getScalingOffset(*this); }

std::vector<double> SvmModel::getScalingQuotient() const { return requireStorage()->getScalingQuotient(*this); }

MzRange::Range SvmModel::getRanges() const { return requireStorage()->getRanges(*this); }

std::int32_t SvmModel::getIntervalProcessingMode() const { return requireStorage()->getIntervalProcessingMode(*this); }

std::shared_ptr<Normalization> SvmModel::getNormalization() const { return requireStorage()->getNormalization(*this); }

}  // namespace tavri::ms
