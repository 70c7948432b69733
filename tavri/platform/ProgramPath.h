#pragma once

#include <string>

namespace tavri::platform {

/// Absolute path of the running executable; empty when it cannot be told.
std::string getProgramPath();

}  // namespace tavri::platform
