#include "tavri/ms/storage/hdf5/Hdf5Path.h"

#include "tavri/Assert.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

Hdf5Path::Hdf5Path() : ids_(1) {}

Hdf5Path::Hdf5Path(const std::string& text) : ids_(1) {
  std::string::size_type start = 0;
  while (start <= text.size()) {
    std::string::size_type end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) ids_.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

Hdf5Path::Hdf5Path(const char* text) : Hdf5Path(std::string(text)) {}

Hdf5Path Hdf5Path::append(const Hdf5Id& id) const {
  if (id.empty()) throw Hdf5Exception("Hdf5Path: Requested to add empty id to path");
  // One allocation: paths of deeply nested groups are long, and opening builds one per group.
  Hdf5Path result;
  result.ids_.clear();
  result.ids_.reserve(ids_.size() + 1);
  result.ids_.insert(result.ids_.end(), ids_.begin(), ids_.end());
  result.ids_.push_back(id);
  return result;
}

Hdf5Path Hdf5Path::getParent() const {
  Hdf5Path result(*this);
  if (result.ids_.size() > 1) result.ids_.pop_back();
  return result;
}

Hdf5Id Hdf5Path::getLastId() const {
  TAVRI_ASSERT(!ids_.empty(), "Path needs at least one id.");
  return ids_.back();
}

bool Hdf5Path::isPrefixOf(const Hdf5Path& other) const {
  if (ids_.size() > other.ids_.size()) return false;
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] != other.ids_[i]) return false;
  }
  return true;
}

std::string Hdf5Path::toString() const {
  TAVRI_ASSERT(!ids_.empty(), "Path needs at least one id.");
  if (ids_.size() == 1) return "/";
  std::string text;
  for (std::size_t i = 1; i < ids_.size(); ++i) {
    text += '/';
    text += ids_[i].toString();
  }
  return text;
}

}  // namespace tavri::ms::storage::hdf5
