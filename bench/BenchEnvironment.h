#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

/// The process's resident memory less its file-backed pages (a mapped input file the kernel may
/// drop at any time), in MiB.
inline double residentAnonymousMB() {
  long pages = 0;
  long resident = 0;
  long fileBacked = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident >> fileBacked;
  return static_cast<double>(resident - fileBacked) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

/// The process's largest resident memory so far, in MiB.
inline double peakResidentMB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace tavri::bench
