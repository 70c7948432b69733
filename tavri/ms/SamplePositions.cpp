/*
 * Reads the m/z list from the storage on each call, replacing whatever the caller's vector held
 * before.
 */
#include "tavri/ms/SamplePositions.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

SamplePositions::SamplePositions(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : StorageObject(storage, id) {
  setType("SamplePositions");
}

void SamplePositions::getPositions(std::vector<double>& positions) const {
  positions = requireStorage()->getPositions(*this);
}

}  // namespace tavri::ms
