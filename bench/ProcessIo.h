#pragma once

#include <fstream>
#include <string>

namespace tavri::bench {

/// Bytes the process has asked to read so far (rchar of /proc/self/io: read and pread calls,
/// whether the page cache served them or the disk), in MB; 0 where the kernel does not say.
inline double bytesReadMB() {
  std::ifstream io("/proc/self/io");
  std::string key;
  double bytes = 0.0;
  while (io >> key >> bytes) {
    if (key == "rchar:") return bytes / 1048576.0;
  }
  return 0.0;
}

}  // namespace tavri::bench
