/*
 * Collects the return addresses with backtrace, then looks up each one's symbol with dladdr. An
 * address without a symbol still gets a frame, so positions match the call depth.
 */
#include "tavri/platform/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>

namespace tavri::platform {

std::vector<StackFrame> captureStackTrace(int maxFrames) {
  constexpr int kCapacity = 1024;
  void* addresses[kCapacity];
  // A request for 5000 frames is cut to 1024, a negative one to 0.
  const int count = ::backtrace(addresses, std::clamp(maxFrames, 0, kCapacity));
  std::vector<StackFrame> frames;
  frames.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    StackFrame frame;
    Dl_info info{};
    if (::dladdr(addresses[i], &info) != 0 && info.dli_sname != nullptr) {
      int status = 0;
      char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
      // A plain C name does not demangle and is kept as it is.
      frame.symbol = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
      std::free(demangled);
      frame.address = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
      frame.resolved = true;
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace tavri::platform
