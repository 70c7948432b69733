#pragma once

#include <string>
#include <vector>

namespace tavri::platform {

/// A shared library loaded at run time (dlopen), released with the object or by release().
/// Move-only: one object owns one load.
class SharedLibrary {
public:
  /// Nothing loaded.
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  /// Releases what is loaded, then tries the candidates of searchPaths in order and keeps the
  /// first that loads. False when none does.
  bool load(const std::string& fileName, const std::string& overrideVariable);
  /// Address of an exported symbol; null when nothing is loaded or the symbol is not there.
  void* findSymbol(const std::string& name) const;
  /// Releases the library; nothing happens when none is loaded.
  void release();
  bool isLoaded() const { return handle_ != nullptr; }
  /// The candidate that loaded; empty when nothing is loaded.
  const std::string& getLoadedPath() const { return loadedPath_; }

  /// Where a library is looked for: only overrideValue when it is not empty (a deliberate
  /// choice is never replaced by another copy); else fileName in programFolder (when known),
  /// then the bare fileName, which the dynamic loader resolves by its own rules.
  static std::vector<std::string> searchPaths(const std::string& fileName, const std::string& overrideValue,
                                              const std::string& programFolder);

private:
  void* handle_ = nullptr;
  std::string loadedPath_;
};

}  // namespace tavri::platform
