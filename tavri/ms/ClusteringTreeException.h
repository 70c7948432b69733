#pragma once

#include <cstdint>
#include <string>

#include "tavri/TavriException.h"

namespace tavri::ms {

/// A refused change of a clustering tree's cut. Codes: 0 "The specified class does not exist",
/// 1 "Classes with one element can not be split", 3 "Cannot merge root node".
class ClusteringTreeException : public TavriException {
public:
  ClusteringTreeException(const std::string& message, std::int32_t code) : TavriException(message), code_(code) {}

  std::int32_t getCode() const { return code_; }

private:
  std::int32_t code_;
};

}  // namespace tavri::ms
