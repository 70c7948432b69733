#include "Common/isCapsLockOn.h"

#include "src/platform/CapsLock.h"

bool isCapsLockOn() {
  return CapsLock::isOn();
}
