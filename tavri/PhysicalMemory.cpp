/*
 * Forwards the query to the platform layer, so callers need not include its header.
 */
#include "tavri/PhysicalMemory.h"

#include "tavri/platform/SystemMemory.h"

namespace tavri {

std::uint64_t getAvailablePhysicalMemory() { return platform::getAvailablePhysicalMemory(); }

}  // namespace tavri
