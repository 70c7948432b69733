#include "tavri/platform/SystemMemory.h"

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

}  // namespace tavri::platform
