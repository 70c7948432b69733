/*
 * Forwards the question to the platform layer, whose header callers need not include.
 */
#include "Common/isCapsLockOn.h"

#include "Common/platform/CapsLock.h"

bool isCapsLockOn() {
  return CapsLock::isOn();
}
