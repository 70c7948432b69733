#pragma once

#include <cstdint>

namespace tavri::ms {

/// Value type of an attribute; the numbers are stored in project files.
enum class AttributeRegionValueType : std::int32_t { STRING = 0, NUMBER = 1, BOOL = 2, DATETIME = 3 };

}  // namespace tavri::ms
