/*
 * Puts the stack trace between marker lines after the caller's text and throws everything as one
 * message.
 */
#include "tavri/Assert.h"

#include <stdexcept>

#include "tavri/StackTrace.h"

namespace tavri {

void throwWithBacktrace(std::ostringstream& message) {
  message << "-- Tavri lib backtrace:\n\n";
  writeStackTrace(message, 256);
  message << "-- end of backtrace.\n\n";
  throw std::runtime_error(message.str());
}

}  // namespace tavri
