#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavri::platform {

struct StackFrame {
  std::string symbol;          ///< demangled name, empty when unknown
  std::uintptr_t address = 0;  ///< start address of the symbol, 0 when unknown
  bool resolved = false;
};

/// Up to maxFrames frames of the calling thread, innermost first (the capture itself included).
std::vector<StackFrame> captureStackTrace(int maxFrames);

}  // namespace tavri::platform
