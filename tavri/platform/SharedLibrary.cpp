/*
 * Owns one dlopen handle together with the candidate path that produced it. load sets both, moves
 * hand both over and release clears both, so the two stay in step.
 */
#include "tavri/platform/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "tavri/platform/ProgramPath.h"

namespace tavri::platform {

SharedLibrary::~SharedLibrary() { release(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), loadedPath_(std::move(other.loadedPath_)) {
  // A moved-from string has an unspecified value; clearing it matches the null handle.
  other.loadedPath_.clear();
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    // The library held so far is closed first, or its handle would be lost.
    release();
    handle_ = std::exchange(other.handle_, nullptr);
    loadedPath_ = std::move(other.loadedPath_);
    other.loadedPath_.clear();
  }
  return *this;
}

bool SharedLibrary::load(const std::string& fileName, const std::string& overrideVariable) {
  release();
  const char* overrideValue = overrideVariable.empty() ? nullptr : std::getenv(overrideVariable.c_str());
  const std::string programFolder = std::filesystem::path(getProgramPath()).parent_path().string();
  // An unset variable counts as no override. RTLD_NOW makes a candidate with unresolved functions
  // fail here, so the next one gets its turn.
  for (const auto& candidate : searchPaths(fileName, overrideValue ? overrideValue : "", programFolder)) {
    // A path with a folder is opened as it is; a bare name goes through the loader's search.
    handle_ = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) {
      loadedPath_ = candidate;
      return true;
    }
  }
  return false;
}

void* SharedLibrary::findSymbol(const std::string& name) const {
  if (handle_ == nullptr) return nullptr;
  return ::dlsym(handle_, name.c_str());
}

void SharedLibrary::release() {
  // Addresses obtained from findSymbol must not be used after this.
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
  loadedPath_.clear();
}

std::vector<std::string> SharedLibrary::searchPaths(const std::string& fileName, const std::string& overrideValue,
                                                    const std::string& programFolder) {
  if (!overrideValue.empty()) return {overrideValue};
  std::vector<std::string> paths;
  // For "libx.so" and "/opt/app" the order is "/opt/app/libx.so", then "libx.so".
  if (!programFolder.empty()) paths.push_back((std::filesystem::path(programFolder) / fileName).string());
  paths.push_back(fileName);
  return paths;
}

}  // namespace tavri::platform
