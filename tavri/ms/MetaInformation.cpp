#include "tavri/ms/MetaInformation.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace tavri::ms {

namespace {

bool metaInformationBelow(const std::string& fullKey, const std::string& path) {
  return fullKey.size() >= path.size() && fullKey.compare(0, path.size(), path) == 0;
}

}  // namespace

MetaInformation::MetaInformation(Values values) : values_(std::move(values)) { rebuildLists(); }

void MetaInformation::enterGroup(const std::string& name) {
  path_ += name;
  path_ += '/';
  rebuildLists();
}

void MetaInformation::leaveGroup() {
  if (!path_.empty()) path_.pop_back();
  const auto slash = path_.rfind('/');
  if (slash == std::string::npos) {
    path_.clear();
  } else {
    path_.erase(slash + 1);
  }
  rebuildLists();
}

void MetaInformation::setPath(const std::string& path) {
  path_ = path;
  rebuildLists();
}

std::string MetaInformation::getGroupName() const {
  if (path_.empty()) return std::string();
  const std::string withoutSlash = path_.substr(0, path_.size() - 1);
  const auto slash = withoutSlash.rfind('/');
  return slash == std::string::npos ? withoutSlash : withoutSlash.substr(slash + 1);
}

std::string& MetaInformation::operator[](const std::string& key) {
  std::string& value = values_[path_ + key];
  // Map nodes are stable, so the reference survives the rebuild.
  rebuildLists();
  return value;
}

std::string& MetaInformation::at(const std::string& key) { return values_.at(path_ + key); }

const std::string& MetaInformation::at(const std::string& key) const { return values_.at(path_ + key); }

std::string MetaInformation::getValue(const std::string& key) const {
  const auto found = values_.find(path_ + key);
  return found == values_.end() ? std::string() : found->second;
}

void MetaInformation::setValue(const std::string& key, const std::string& value) {
  // Every key directly below the path is listed, so a key new to the map is new to the list.
  const bool added = values_.insert_or_assign(path_ + key, value).second;
  if (key.find('/') != std::string::npos) {
    rebuildLists();
  } else if (added) {
    (listsStale_ ? appended_ : keys_).push_back(key);
  }
}

void MetaInformation::removeValue(const std::string& key) {
  values_.erase(path_ + key);
  rebuildLists();
}

bool MetaInformation::hasValue(const std::string& name) const {
  // A listed key holds no "/": it is what follows the path up to the end.
  return name.find('/') == std::string::npos && values_.count(path_ + name) != 0;
}

bool MetaInformation::hasGroup(const std::string& name) const {
  if (name.find('/') != std::string::npos) return false;
  const std::string prefix = path_ + name + '/';
  const auto found = values_.lower_bound(prefix);
  return found != values_.end() && metaInformationBelow(found->first, prefix);
}

const std::vector<std::string>& MetaInformation::getGroups() const {
  completeLists();
  return groups_;
}

const std::vector<std::string>& MetaInformation::getKeys() const {
  completeLists();
  return keys_;
}

void MetaInformation::rebuildLists() {
  listsStale_ = true;
  appended_.clear();
  // Lists nobody reads are not copied with the record.
  if (!keys_.empty()) keys_.clear();
  if (!groups_.empty()) groups_.clear();
}

void MetaInformation::completeLists() const {
  if (!listsStale_) return;
  keys_.clear();
  groups_.clear();
  // The values below the path lie together in key order, and so do the keys of each group.
  const auto first = values_.lower_bound(path_);
  auto last = first;
  std::size_t keys = 0;
  for (; last != values_.end() && metaInformationBelow(last->first, path_); ++last) {
    if (last->first.find('/', path_.size()) == std::string::npos) ++keys;
  }
  // The keys appended since the last sorting stand behind the others, in the order they came.
  std::vector<std::string_view> appended(appended_.begin(), appended_.end());
  std::sort(appended.begin(), appended.end());
  auto nextAppended = appended.begin();
  keys_.reserve(keys);
  for (auto entry = first; entry != last; ++entry) {
    const std::string& fullKey = entry->first;
    const auto slash = fullKey.find('/', path_.size());
    if (slash == std::string::npos) {
      const std::string_view key = std::string_view(fullKey).substr(path_.size());
      while (nextAppended != appended.end() && *nextAppended < key) ++nextAppended;
      if (nextAppended != appended.end() && *nextAppended == key) continue;
      keys_.emplace_back(key);
    } else {
      const std::string_view group = std::string_view(fullKey).substr(path_.size(), slash - path_.size());
      if (groups_.empty() || groups_.back() != group) groups_.emplace_back(group);
    }
  }
  keys_.insert(keys_.end(), std::make_move_iterator(appended_.begin()), std::make_move_iterator(appended_.end()));
  appended_ = {};
  listsStale_ = false;
}

}  // namespace tavri::ms
