/*
 * Sets the type name and asks the storage for the target value and the factors on each call, so
 * neither is cached here.
 */
#include "tavri/ms/Normalization.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

Normalization::Normalization(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : StorageObject(storage, id) {
  setType("Normalization");
}

double Normalization::getTargetValue() const { return requireStorage()->getTargetValue(*this); }

std::vector<double> Normalization::getValues() const { return requireStorage()->getValues(*this); }

}  // namespace tavri::ms
