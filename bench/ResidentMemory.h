#pragma once

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tavri::bench {

/// The process's resident memory now, in MB.
inline double residentMB() {
  long pages = 0;
  long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

/// The process's peak resident memory (VmHWM) in MB: since the start, or since the last
/// resetPeakResident.
inline double peakResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      double kilobytes = 0.0;
      fields >> kilobytes;
      return kilobytes / 1024.0;
    }
  }
  return 0.0;
}

/// Lets peakResidentMB start again from the resident memory of now (Linux 4.0 and later);
/// false when the kernel refuses.
inline bool resetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

}  // namespace tavri::bench
