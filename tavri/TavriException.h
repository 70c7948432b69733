#pragma once

#include <stdexcept>
#include <string>

namespace tavri {

/// Base of the library's exceptions; what() is the message unchanged.
class TavriException : public std::runtime_error {
public:
  explicit TavriException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tavri
