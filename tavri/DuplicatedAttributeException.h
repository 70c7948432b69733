#pragma once

#include <stdexcept>
#include <string>

namespace tavri {

/// A second attribute region of the same name. Deliberately not a TavriException.
class DuplicatedAttributeException : public std::runtime_error {
public:
  explicit DuplicatedAttributeException(const std::string& attributeName)
      : std::runtime_error("Attribute " + attributeName + " has been already added.") {}
};

}  // namespace tavri
