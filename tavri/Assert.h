#pragma once

#include <sstream>

namespace tavri {

/// Appends the backtrace block to the message and throws it as std::runtime_error.
[[noreturn]] void throwWithBacktrace(std::ostringstream& message);

}  // namespace tavri

/// Internal consistency checks. The text is "<source>:<line>: <message> (<condition>)"
/// followed by the backtrace block; the error is a plain std::runtime_error.
#define TAVRI_ASSERT(condition, message)                                                   \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::ostringstream tavriAssertText;                                                  \
      tavriAssertText << __FILE__ << ":" << __LINE__ << ": " << message << " (" #condition \
                                                                           ")";            \
      ::tavri::throwWithBacktrace(tavriAssertText);                                        \
    }                                                                                      \
  } while (false)

/// Unconditional failure: the condition reads "false".
#define TAVRI_FAIL(message) TAVRI_ASSERT(false, message)

/// "<source>:<line>: Object <pointer> is null." for an empty pointer.
#define TAVRI_ASSERT_NOT_NULL(pointer)                                                     \
  do {                                                                                     \
    if (!(pointer)) {                                                                      \
      std::ostringstream tavriAssertText;                                                  \
      tavriAssertText << __FILE__ << ":" << __LINE__ << ": " << "Object " #pointer " is null."; \
      ::tavri::throwWithBacktrace(tavriAssertText);                                        \
    }                                                                                      \
  } while (false)
