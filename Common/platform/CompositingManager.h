#pragma once

/// Whether a compositing manager draws the program's windows. Only then does a translucent
/// window show what lies beneath it: the X server alone shows black wherever such a window
/// paints nothing or paints in part.
class CompositingManager {
public:
  /// True when the X screen's compositing-manager selection has an owner; true on every other
  /// windowing system (they always compose), false when the X display cannot be reached.
  static bool isRunning();
};
