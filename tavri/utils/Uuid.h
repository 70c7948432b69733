#pragma once

#include <string>

namespace tavri::utils {

/// A new random version-4 UUID in lower-case text form (36 characters).
std::string generateUuid();

}  // namespace tavri::utils
