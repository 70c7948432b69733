#pragma once

#include <ostream>

namespace tavri {

/// One line per frame, "<n>: <symbol> - 0x<ADDRESS>", numbered down to 0 at the outermost frame.
void writeStackTrace(std::ostream& out, unsigned maxFrames);
/// The same lines, written at once to the standard error stream.
void printStackTrace(unsigned maxFrames);

}  // namespace tavri
