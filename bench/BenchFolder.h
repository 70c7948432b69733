#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

#include "bench/BenchEnvironment.h"

namespace tavri::bench {

/// A fresh folder below the benchmarks' folder, named "<prefix>-XXXXXX", removed with what it
/// holds when it goes.
class BenchFolder {
public:
  explicit BenchFolder(const std::string& prefix) {
    std::string pattern = (benchFolder() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace tavri::bench
