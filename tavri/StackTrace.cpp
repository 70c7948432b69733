/*
 * Formats the frames captured by the platform layer as numbered text lines. printStackTrace()
 * collects the whole text through writeStackTrace() first and then hands it to standard error in
 * one insertion.
 */
#include "tavri/StackTrace.h"

#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "tavri/platform/StackTrace.h"

namespace tavri {

void writeStackTrace(std::ostream& out, unsigned maxFrames) {
  const auto frames = platform::captureStackTrace(static_cast<std::uint16_t>(maxFrames));
  const int count = static_cast<int>(frames.size());
  // A frame that cannot be symbolised repeats the previous frame's name and address.
  std::string name;
  // Stays 0, with an empty name, until the first resolved frame.
  std::uintptr_t address = 0;
  for (int i = 0; i < count; ++i) {
    if (frames[i].resolved) {
      name = frames[i].symbol;
      address = frames[i].address;
    }
    char hex[32];
    std::snprintf(hex, sizeof(hex), "0x%" PRIXPTR, address);
    // Counts down: three frames are numbered 2, 1, 0.
    out << (count - 1 - i) << ": " << name << " - " << hex << "\n";
  }
}

void printStackTrace(unsigned maxFrames) {
  std::ostringstream text;
  writeStackTrace(text, maxFrames);
  std::cerr << text.str();
}

}  // namespace tavri
