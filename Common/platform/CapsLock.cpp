/*
 * Uses a short-lived X connection of its own and combines the lowest lock indicator with the live
 * key map.
 */
#include "Common/platform/CapsLock.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

bool CapsLock::isOn() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  unsigned int indicators = 0;
  bool on = XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) == Success && (indicators & 1u) != 0;
  if (on) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    const KeyCode code = XKeysymToKeycode(display, XK_Caps_Lock);
    // The key map has one bit per key code: code 66 is bit 2 of byte 8.
    const bool held = code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    on = !held;
  }
  XCloseDisplay(display);
  return on;
}
