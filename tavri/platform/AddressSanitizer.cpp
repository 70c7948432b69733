/*
 * Answers at compile time, from the macro that GCC defines under -fsanitize=address.
 */
#include "tavri/platform/AddressSanitizer.h"

namespace tavri::platform {

bool isAddressSanitizerActive() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

}  // namespace tavri::platform
