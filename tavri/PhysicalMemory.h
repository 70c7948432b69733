#pragma once

#include <cstdint>

namespace tavri {

/// Physical memory currently available to the system, in bytes.
std::uint64_t getAvailablePhysicalMemory();

}  // namespace tavri
