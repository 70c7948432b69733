/*
 * Keeps the named sources of an import in a map and turns lookup failures into exceptions that
 * name the key. The other settings are plain values handled in the header.
 */
#include "tavri/ms/importproject/ImportProject.h"

#include <stdexcept>

namespace tavri::ms::importproject {

// The working directory is read once, here; changing it later does not move the base path.
ImportProject::ImportProject(std::string name) : ImportProject(std::move(name), std::filesystem::current_path()) {}

ImportProject::ImportProject(std::string name, std::filesystem::path basePath)
    : name_(std::move(name)), basePath_(std::move(basePath)) {}

void ImportProject::addSource(const std::string& key, const SourceDescription& source) {
  // emplace leaves an existing entry as it is and reports false, so no separate lookup is needed.
  if (!sources_.emplace(key, source).second) throw std::runtime_error("Source '" + key + "' already added.");
}

void ImportProject::removeSource(const std::string& key) {
  if (sources_.erase(key) == 0) throw std::runtime_error("Source '" + key + "' has not been added before.");
}

SourceDescription& ImportProject::getSource(const std::string& key) {
  const auto found = sources_.find(key);
  if (found == sources_.end()) throw std::runtime_error("Unknown source key name: " + key);
  return found->second;
}

const SourceDescription& ImportProject::getSource(const std::string& key) const {
  // Casting const away lets both overloads share one lookup and message; the lookup itself
  // modifies nothing.
  return const_cast<ImportProject&>(*this).getSource(key);
}

bool ImportProject::hasSource(const std::string& key) const { return sources_.count(key) != 0; }

}  // namespace tavri::ms::importproject
