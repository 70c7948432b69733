#pragma once

#include <cstdint>

namespace tavri::platform {

/// Physical memory of the machine and of this process, in bytes; 0 when unknown.
std::uint64_t getTotalPhysicalMemory();
std::uint64_t getAvailablePhysicalMemory();
/// Resident set size of this process (the working set).
std::uint64_t getWorkingSetSize();

}  // namespace tavri::platform
