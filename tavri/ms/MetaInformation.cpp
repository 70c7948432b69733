#include "tavri/ms/MetaInformation.h"

#include <algorithm>
#include <utility>

namespace tavri::ms {

namespace {

bool metaInformationListed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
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
  values_[path_ + key] = value;
  if (key.find('/') != std::string::npos) {
    rebuildLists();
  } else if (!metaInformationListed(keys_, key)) {
    keys_.push_back(key);
  }
}

void MetaInformation::removeValue(const std::string& key) {
  values_.erase(path_ + key);
  rebuildLists();
}

bool MetaInformation::hasValue(const std::string& name) const { return metaInformationListed(keys_, name); }

bool MetaInformation::hasGroup(const std::string& name) const { return metaInformationListed(groups_, name); }

void MetaInformation::rebuildLists() {
  keys_.clear();
  groups_.clear();
  const auto below = [this](const std::string& fullKey) {
    return fullKey.size() >= path_.size() && fullKey.compare(0, path_.size(), path_) == 0;
  };
  // Counted first, so that the list grows once: a project's index makes a record for each of
  // its thousands of objects.
  std::size_t keys = 0;
  for (const auto& entry : values_) {
    if (below(entry.first) && entry.first.find('/', path_.size()) == std::string::npos) ++keys;
  }
  keys_.reserve(keys);
  for (const auto& entry : values_) {
    const std::string& fullKey = entry.first;
    if (!below(fullKey)) continue;
    const auto slash = fullKey.find('/', path_.size());
    if (slash == std::string::npos) {
      keys_.emplace_back(fullKey, path_.size());
    } else {
      std::string group = fullKey.substr(path_.size(), slash - path_.size());
      if (!metaInformationListed(groups_, group)) groups_.push_back(std::move(group));
    }
  }
}

}  // namespace tavri::ms
