#pragma once

#include <cstdint>

namespace tavri::platform {

/// Physical memory of the machine and of this process, in bytes; 0 when unknown.
std::uint64_t getTotalPhysicalMemory();
std::uint64_t getAvailablePhysicalMemory();
/// Resident set size of this process (the working set).
std::uint64_t getWorkingSetSize();

/// Asks the system to back the whole 2 MiB pages inside [begin, begin + bytes) with huge pages
/// when they are first touched: large buffers that are swept over and over then cost fewer
/// page faults and TLB misses. A hint; nothing happens where the system does not offer them.
void preferHugePages(void* begin, std::uint64_t bytes);

}  // namespace tavri::platform
