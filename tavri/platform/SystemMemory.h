#pragma once

#include <cstdint>

namespace tavri::platform {

/// Physical memory of the machine and of this process, in bytes; 0 when unknown.
std::uint64_t getTotalPhysicalMemory();
std::uint64_t getAvailablePhysicalMemory();
/// Resident set size of this process (the working set).
std::uint64_t getWorkingSetSize();

/// The cores the calling thread may run on (its affinity, which a launcher such as taskset
/// may narrow), at least 1.
unsigned getUsableCoreCount();

/// Asks the system to back the whole 2 MiB pages inside [begin, begin + bytes) with huge pages
/// when they are first touched: large buffers that are swept over and over then cost fewer
/// page faults and TLB misses. A hint; nothing happens where the system does not offer them.
void preferHugePages(void* begin, std::uint64_t bytes);

/// Touches every page of [begin, begin + bytes) once, from as many threads as there are usable
/// cores for it, keeping the contents. The system clears a fresh page when it is first touched;
/// a large new buffer that one thread then fills pays for all that clearing on its own. Only
/// for buffers that no other thread uses meanwhile.
void touchPagesInParallel(void* begin, std::uint64_t bytes);

}  // namespace tavri::platform
