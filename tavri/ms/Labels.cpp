/*
 * Joins two answers of the storage by position: loadSpots maps each spot number to its place in
 * the spot list, and getLabel uses that place as the index into the label values.
 */
#include "tavri/ms/Labels.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

Labels::Labels(const std::shared_ptr<IStorage>& storage, const std::string& id) : SpatialStorageObject(storage, id) {
  setType("Labels");
}

void Labels::loadSpots() {
  spots_ = requireStorage()->getSpotList(*this);
  spotIndex_.clear();
  // A spot listed twice keeps its last position, as the later assignment overwrites the earlier
  // one.
  for (std::size_t position = 0; position < spots_.size(); ++position) spotIndex_[spots_[position]] = position;
}

void Labels::load() {
  loadSpots();
  labels_ = requireStorage()->getLabelValues(*this);
}

std::uint64_t Labels::getLabel(std::uint64_t spot) const {
  const auto found = spotIndex_.find(spot);
  if (found == spotIndex_.end() || found->second >= labels_.size()) return kNoLabel;
  return labels_[found->second];
}

std::set<std::uint64_t> Labels::getLabelSet() const { return std::set<std::uint64_t>(labels_.begin(), labels_.end()); }

math::clustering::MergeList Labels::getMergeList() const { return requireStorage()->getMergeList(*this); }

}  // namespace tavri::ms
