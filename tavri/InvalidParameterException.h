/*
 * Lets callers catch rejected arguments, such as an unknown matrix operation, apart from other
 * TavriException errors.
 */
#pragma once

#include "tavri/TavriException.h"

namespace tavri {

class InvalidParameterException : public TavriException {
public:
  explicit InvalidParameterException(const std::string& message) : TavriException(message) {}
};

}  // namespace tavri
