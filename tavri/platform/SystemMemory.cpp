#include "tavri/platform/SystemMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace tavri::platform {
namespace {

std::uint64_t readMemInfoKiB(const std::string& key) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  std::uint64_t value = 0;
  std::string unit;
  while (in >> name >> value >> unit) {
    if (name == key + ":") return value * 1024;
  }
  return 0;
}

}  // namespace

std::uint64_t getTotalPhysicalMemory() { return readMemInfoKiB("MemTotal"); }

std::uint64_t getAvailablePhysicalMemory() { return readMemInfoKiB("MemAvailable"); }

std::uint64_t getWorkingSetSize() {
  std::ifstream in("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  if (!(in >> size >> resident)) return 0;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

void preferHugePages(void* begin, std::uint64_t bytes) {
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (end > first) (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace tavri::platform
