#pragma once

/// The keyboard's Caps Lock state as the X server keeps it.
class CapsLock {
public:
  /// True when Caps Lock is toggled on and its key is not held down; false without an X display.
  static bool isOn();
};
