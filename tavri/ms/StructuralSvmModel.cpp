#include "tavri/ms/StructuralSvmModel.h"

#include <boost/numeric/interval.hpp>

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

StructuralSvmModel::StructuralSvmModel(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : StorageObject(storage, id) {
  setType("StructuralSvmModel");
}

std::vector<double> StructuralSvmModel::getWeights() const { return requireStorage()->getWeights(*this); }

std::vector<double> StructuralSvmModel::getParameter() const { return requireStorage()->getParameter(*this); }

MzRange::Range StructuralSvmModel::getRange() const { return requireStorage()->getRange(*this); }

}  // namespace tavri::ms
