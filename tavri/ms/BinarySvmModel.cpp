#include "tavri/ms/BinarySvmModel.h"

#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

BinarySvmModel::BinarySvmModel(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : StorageObject(storage, id) {
  setType("BinarySvmModel");
}

std::vector<double> BinarySvmModel::getAlphas() const { return requireStorage()->getAlphas(*this); }

StorageMatrix BinarySvmModel::getBaseVectors() const { return requireStorage()->getSvmBaseVectors(*this); }

double BinarySvmModel::getBeta() const { return requireStorage()->getBeta(*this); }

double BinarySvmModel::getGamma() const { return requireStorage()->getGamma(*this); }

std::uint64_t BinarySvmModel::getGroup() const { return requireStorage()->getGroup(*this); }

}  // namespace tavri::ms
