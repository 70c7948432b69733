#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace tavri::bench {

/// A size chosen by an environment variable, the fallback when it is unset.
inline std::uint64_t benchSize(const char* variable, std::uint64_t fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}

/// TAVRI_BENCH_FOLDER, or the system's temporary folder when it is unset.
inline std::filesystem::path benchFolder() {
  const char* folder = std::getenv("TAVRI_BENCH_FOLDER");
  return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::temp_directory_path();
}

}  // namespace tavri::bench
