#pragma once

/// True when Caps Lock is toggled on and its key is not held down.
bool isCapsLockOn();
