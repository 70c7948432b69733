/*
 * Sets the type name and fetches the intervals from the storage on each call, keeping no copy
 * here.
 */
#include "tavri/ms/MzRange.h"

#include <boost/numeric/interval.hpp>

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

MzRange::MzRange(const std::shared_ptr<IStorage>& storage, const std::string& id) : StorageObject(storage, id) {
  setType("MzRange");
}

MzRange::Range MzRange::getIntervals() const { return requireStorage()->getRanges(*this); }

}  // namespace tavri::ms
