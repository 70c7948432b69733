#include "tavri/platform/SystemMemory.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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
  // Every log line asks: the file stays open and is read again from its start, which the
  // kernel fills anew for each read.
  static const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm < 0) return 0;
  char text[128];
  const ssize_t length = ::pread(statm, text, sizeof text - 1, 0);
  if (length <= 0) return 0;
  text[length] = '\0';
  // "size resident shared ...", in pages.
  char* end = nullptr;
  (void)std::strtoull(text, &end, 10);
  if (end == text) return 0;
  char* residentEnd = nullptr;
  const std::uint64_t resident = std::strtoull(end, &residentEnd, 10);
  if (residentEnd == end) return 0;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

unsigned getUsableCoreCount() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof(cores), &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

void preferHugePages(void* begin, std::uint64_t bytes) {
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (end > first) (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void touchPagesInParallel(void* begin, std::uint64_t bytes) {
  // Below this a share is not worth a thread; beyond this many the memory is the limit.
  constexpr std::uint64_t kShare = 16 * 1024 * 1024;
  constexpr std::uint64_t kMaxThreads = 8;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t threads = std::min<std::uint64_t>({getUsableCoreCount(), kMaxThreads, bytes / kShare});
  if (threads < 2) return;  // the buffer's own first use touches it as fast
  auto* const first = static_cast<unsigned char*>(begin);
  const std::uint64_t share = (bytes / threads + page - 1) / page * page;
  const auto touch = [first, bytes, page, share](std::uint64_t part) {
    // A locked or with 0: one write fault per page, which keeps the byte as it was.
    for (std::uint64_t offset = part * share; offset < std::min((part + 1) * share, bytes); offset += page) {
      __atomic_fetch_or(first + offset, static_cast<unsigned char>(0), __ATOMIC_RELAXED);
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  std::uint64_t started = 1;
  for (; started < threads; ++started) {
    try {
      helpers.emplace_back(touch, started);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: this one touches the rest
    }
  }
  touch(0);
  for (std::uint64_t part = started; part < threads; ++part) touch(part);
  for (auto& helper : helpers) helper.join();
}

}  // namespace tavri::platform
